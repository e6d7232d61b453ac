// The system information and drive information windows: read-only tools that collect their
// lines when they are created, show them in one label and close with one button. Each exists
// at most once. The lines live in static storage, one 81-byte text each.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/message_bus.h"

using InfoLine = std::array<char, 81>;

inline constexpr int kSystemInfoLines = 18;
// Three header lines and at most one line per drive letter.
inline constexpr int kDriveInfoMaxLines = 29;

int32_t SystemInfoProc(MessageFrame frame);
int32_t DriveInfoProc(MessageFrame frame);

// The eighteen lines from the system probes.
void CollectSystemInfo();
std::span<const InfoLine> SystemInfoLines();

// The header lines and one line per drive from A: on, up to the first letter that the file
// service knows no drive of, and no more than the BIOS drives counted at start-up (the
// window's height holds that many). Answers the number of drive lines.
int CollectDriveInfo();
// The header lines and the drive lines of the last collection.
std::span<const InfoLine> DriveInfoLines();
