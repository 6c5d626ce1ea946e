#pragma once

#include <QString>

#include <cstdint>

// The values of CONV_DEFAULT_FORMAT: the quality of slide-deck conversions.
inline constexpr std::uint8_t HighQualityFormat = 1;
inline constexpr std::uint8_t StandardFormat = 2;

// The user's settings for the whole run; the field names are the keys of the settings file.
// Loaded once at start, written once at exit; the options dialog changes values, the file
// dialogs keep the folders chosen in them and the window its size.
struct AppSettings {
    QString PPTF_DEFAULT_FOLDER;
    QString HOLD_DEFAULT_FOLDER;
    std::uint16_t IMAGE_TRANS_SIZE = 1024;
    std::uint8_t BACKUP_DATA = 1;
    std::uint8_t CONV_DEFAULT_FORMAT = 2;
    std::uint8_t QUALITY_H = 100;
    std::uint8_t QUALITY_M = 92;
    std::uint8_t QUALITY_L = 92;
    // 1: slide decks are converted without their hidden slides; 0 (also when absent or bad): with
    // them, like every other slide.
    std::uint8_t SKIP_HIDDEN_SLIDES = 0;
    // The main window's size when it was last closed (its size before maximising) and whether it
    // was maximised; 0 x 0 until a window has been closed, and the window then takes its own size.
    std::uint16_t WINDOW_WIDTH = 0;
    std::uint16_t WINDOW_HEIGHT = 0;
    std::uint8_t WINDOW_MAXIMISED = 0;
};
