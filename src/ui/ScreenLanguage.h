#pragma once

class QTranslator;
class QtMessageSink;
class Session;

// One language on the screen: Qt's own buttons and dialogs (Yes, No, the file dialog) speak the
// language of the program's texts, and every message box carries the window's caption.
// Call once the language pack is loaded.

// Loads Qt's translation for the language of the texts in use into translator and installs it;
// English needs none, Qt's own texts are English. False when none is installed.
bool InstallQtTranslation(QTranslator& translator, const Session& session);

// The built-in texts are Japanese: a Japanese font keeps their characters in Japanese forms.
void UseFontForTexts();

// Without any font that has Japanese characters the built-in texts would show as empty boxes: the
// English pack beside the program takes their place. Call after the pack was chosen.
void SpeakEnglishWithoutJapaneseFont(Session& session);

// The session's message boxes take the caption of the window without a presentation (message
// 102), and sink's boxes the session's texts for their OK and Cancel buttons.
void SpeakInBoxes(Session& session, QtMessageSink& sink);
