// What a folder window answers about its items: CTL_GET_ITEM_STATE and CTL_GET_STRING.
#pragma once
#include <cstdint>

#include "window/client_calls.h"

// Item n of file list list into state (zero first): 0, or -1 past the end. ".." is never
// reported as selected.
int32_t AnswerItemState(int list, int n, ItemState* state);

// Item n's full path into text: the folder window's directory and the name (a group item's
// short name), or in a search-result window the name alone, which is the path already. 0, or
// -1 past the end or when it does not fit the buffer, which then holds an empty text.
int32_t AnswerItemString(WindowHandle window, int list, bool search_window, int n, const TextBuffer* text);
