#pragma once

#include "app/Messenger.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the name a presentation is saved under. It starts with the given name without its
// extension, all selected; OK accepts only a name that can serve as the folder, the .plf file
// and the images' stem on the medium (messages 228 and 192 otherwise, and the dialog stays).
// The accepted name comes without ".plf". Ends with IDOK or IDCANCEL.
class KVSaveDlg final : public QDialog {
    Q_OBJECT

public:
    // A refused name is said through messages.
    KVSaveDlg(const QString& initialName, const QString& workingFolder, Messenger messages, QWidget* parent = nullptr);

    QString Name() const { return m_name; }
    QLineEdit* NameEdit() const { return m_edit; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    void OnOK();

    void accept() override { OnOK(); }
    void reject() override;

private:
    void Refuse(int message, const QString& detail = QString());

    QString m_name;
    Messenger m_messages;
    QString m_workingFolder;
    QLabel* m_text;
    QLineEdit* m_edit;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

// Runs the save-name dialog; tests put a scripted one in its place so none waits for a click.
class SaveNameAsker {
public:
    virtual ~SaveNameAsker() = default;
    // True with the accepted name (without ".plf") when the user confirmed one.
    virtual bool Ask(QWidget* owner, const QString& initialName, QString* name) = 0;
};

// The real dialog, modal.
class KVSaveDlgAsker final : public SaveNameAsker {
public:
    // messages outlive the asker.
    KVSaveDlgAsker(std::function<QString()> workingFolder, const Messenger& messages)
        : m_workingFolder(std::move(workingFolder)), m_messages(messages) {}
    bool Ask(QWidget* owner, const QString& initialName, QString* name) override;

private:
    std::function<QString()> m_workingFolder;
    const Messenger& m_messages;
};
