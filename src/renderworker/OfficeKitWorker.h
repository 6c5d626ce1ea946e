#pragma once

class FrameWriter;

// Loads the office from programFolder with the profile at profileUrl and serves the program's
// commands until its standard input ends. Returns only when the office cannot be loaded.
int RunOfficeKitWorker(const char* programFolder, const char* profileUrl, FrameWriter& out);
