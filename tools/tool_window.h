// What every tool window shares besides its class and opener. A tool keeps its state in one
// memory block whose handle is its window's user value, reached with LockedBlock
// (window/control_block.h), which answers null when the value or the lock fails and unlocks
// on every way out, harmlessly when a nested drain freed the block.
#pragma once
#include <cstdint>
#include <optional>

#include "core/message_bus.h"
#include "shell/menu_bar.h"  // kHelpKey, the HELP key of every window

// The tools' private messages: build the controls, then show the window.
inline constexpr uint16_t TOOL_BUILD = 0x7000;
inline constexpr uint16_t TOOL_SHOW = 0x7001;

// The failure box of a tool: its caption and open-failure text, no buttons.
void ShowToolFailure(const char* caption, const char* text);
// A build that failed: the window is destroyed by the posted MSG_DESTROY once the box is
// gone, so no hidden window stays behind.
void FailToolBuild(WindowHandle self, const char* caption, const char* text);
// The end of TOOL_BUILD: TOOL_SHOW posted when the controls stand (0), else FailToolBuild (-1).
int32_t FinishToolBuild(WindowHandle self, bool built, const char* caption, const char* text);
// How a build that drains events on its way ended: the controls stand, one failed, or the
// window went meanwhile. FinishToolBuild of it: a window that went needs nothing more (0).
enum class ToolBuilt { kBuilt, kBroken, kGone };
int32_t FinishToolBuild(WindowHandle self, ToolBuilt built, const char* caption, const char* text);
// Runs the events that wait (controls make their parts from posted messages, and anything may
// run meanwhile); whether self is still a live window of class_id afterwards.
bool DrainAndStillLives(WindowHandle self, int16_t class_id);

// MSG_SET_COLOURS handed on: the window's text and background colours to its controls 1, 2,
// 3 ... up to the first number that has no control.
void HandColoursToControls(WindowHandle self);

// The number of the control whose handle lparam carries.
constexpr uint8_t ControlNumberOf(LParam lparam) { return static_cast<uint8_t>(HiWord(lparam) & 0xFF); }

// The HELP key: a browser on the help file in SHELLPATH. Answers 0, the key's answer.
int32_t OpenToolHelp(const char* help_file);

// MSG_DESTROY of a tool whose block holds no further blocks: the block freed and the window
// destroyed. 0, or -1 when the block could not be locked (the window goes all the same).
int32_t DestroyToolWindow(WindowHandle self);

// What the control panel's tools answer alike: a message to the class passes on but for
// MSG_CREATE (0); a move, a mouse event on the window itself, a focus change, the activation
// query and CTL_CLEAR need nothing (0); every key stays with the window, HELP opening
// help_file (0); TOOL_SHOW shows the window with the focus on its CANCEL button, number
// cancel (1), and a click on that button closes the window (0). Empty for the tool's own
// messages.
std::optional<int32_t> CommonToolAnswer(const MessageFrame& f, const char* help_file, uint8_t cancel);
