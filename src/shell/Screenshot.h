#pragma once
// Screenshots: the picture on the screen written as a PNG into the user's pictures
// folder, named after the game and the moment it was taken.

#include <ctime>
#include <string>

#include "graphics/VesperSheet.h"

// "<title> 2026-12-13 15-04-05.png"; characters a file name cannot hold become '-',
// and a game without a title is "Yarrow".
std::string ScreenshotFileName(const std::string& title, const std::tm& time);

// Writes the board into the folder (made when missing) under a name no file has yet,
// and returns the path. Raises std::runtime_error naming the file when it cannot.
std::string TakeScreenshot(const TVesperBoard& board, const std::string& folder, const std::string& title,
                           std::time_t now);
