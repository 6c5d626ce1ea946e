#pragma once

#include <QString>

// The presentation path a converted deck starts with: the deck's path with everything after
// its last "." replaced by "plf" (D:/x/talk.PPT gives D:/x/talk.plf). A file name without a
// dot gets ".plf" appended, so a dot in a folder name is never cut.
QString PresentationPathForDeck(const QString& deckPath);

// The file name of slide number's image: "PPTConvD-001.jpg" onward.
QString SlideImageName(int number);
