#pragma once

#include <QString>

#include <functional>

class MainDialog;

// The steps of start-up and shutdown that belong to other parts of the program, in the order
// ConverterApp runs them. Every one may be left empty (it is then skipped, or succeeds).
struct StartupSteps {
    std::function<void()> loadLanguageLibrary;     // never fails
    std::function<bool()> loadSettings;            // false (message shown): end start-up
    std::function<bool()> createWorkingFolder;     // false (message shown): end start-up
    std::function<void()> checkOfficeAvailable;    // sets PowerPointAvailable; never ends start-up
    std::function<void(MainDialog&)> offerLeftWork;   // once the window runs, before dropped files
    std::function<void()> warmOffice;              // once the window is shown; runs in the background
    std::function<void()> saveSettings;
    std::function<void()> unloadLanguageLibrary;
    std::function<void()> removeWorkingFolder;
};
