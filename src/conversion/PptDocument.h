#pragma once

#include <QByteArray>
#include <QList>

// What the records of an older-format deck's document stream say before any office reads it.
struct PptFacts {
    bool encrypted = false;   // the document is protected by a password
    int slideCount = -1;      // the slides of the current document; -1 when it cannot be told
    QList<int> hiddenSlides;  // 1-based, when hiddenKnown: every slide's record could be read
    bool hiddenKnown = false;
};

// documentStream: the "PowerPoint Document" stream; currentUser: the "Current User" stream.
// Bounds-checked: a damaged stream tells nothing rather than a wrong count.
PptFacts ReadPptFacts(const QByteArray& documentStream, const QByteArray& currentUser);
