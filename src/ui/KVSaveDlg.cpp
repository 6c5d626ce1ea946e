/*
 * Asks for a save name and ends with IDOK only when CheckSaveName() has nothing to object to. The
 * OK button and accept() both lead to OnOK(), which either stores the checked name and finishes,
 * or shows the objection and sends the user back to the edit box. KVSaveDlgAsker wraps this in one
 * blocking call.
 */
#include "KVSaveDlg.h"
#include "RepaintBehind.h"

#include "app/MessageNumbers.h"
#include "app/MessageSink.h"
#include "app/Messages.h"
#include "app/TextPaths.h"
#include "document/SaveName.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The edit box takes no more than this; the name rules refuse anything beyond 60 anyway.
constexpr int EditLimit = 251;

} // namespace

KVSaveDlg::KVSaveDlg(const QString& initialName, const QString& workingFolder, Messenger messages, QWidget* parent)
    : QDialog(parent)
    , m_messages(std::move(messages))
    , m_workingFolder(workingFolder)
    , m_text(new QLabel(m_messages.Text(Msg::SaveNamePrompt), this))
    , m_edit(new QLineEdit(this))
    , m_ok(new QPushButton(m_messages.Text(Msg::OkButton), this))
    , m_cancel(new QPushButton(m_messages.Text(Msg::CancelButton), this))
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);
    setWindowTitle(m_messages.Text(Msg::SaveNameTitle));

    m_text->setWordWrap(true);
    m_edit->setMaxLength(EditLimit);
    m_edit->setMinimumWidth(m_edit->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 30);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &KVSaveDlg::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &KVSaveDlg::reject);

    // The text above the edit box, the buttons below it with Cancel flush with its right edge.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 12);
    layout->setSpacing(8);
    layout->addWidget(m_text);
    layout->addWidget(m_edit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The text goes in before selectAll(), because setText() clears any selection.
    m_edit->setText(WithoutExtension(initialName));
    m_edit->selectAll();
    m_edit->setFocus(Qt::OtherFocusReason);
}

void KVSaveDlg::OnOK()
{
    const SaveNameCheck check = CheckSaveName(m_edit->text(), m_workingFolder, m_messages.Texts());
    if (check.message != 0) {
        Refuse(check.message, check.detail);
        return;
    }
    // The name kept is the one the check returned, not the raw edit text. Until a check succeeds,
    // Name() is empty.
    m_name = check.name;
    // done() and not accept(), which is overridden to call OnOK() and would recurse.
    done(IDOK);
}

// Escape and the close box also arrive here through QDialog, so each way of giving up ends with
// the same code.
void KVSaveDlg::reject()
{
    done(IDCANCEL);
}

void KVSaveDlg::Refuse(int message, const QString& detail)
{
    m_messages.ShowWith(message, detail);
    m_edit->selectAll();
    m_edit->setFocus(Qt::OtherFocusReason);
}

// The working folder is fetched anew for each call, and a missing function gives an empty one.
// *name is written only after IDOK, so a cancelled dialog leaves the caller's string as it was.
bool KVSaveDlgAsker::Ask(QWidget* owner, const QString& initialName, QString* name)
{
    KVSaveDlg dialog(initialName, m_workingFolder ? m_workingFolder() : QString(), m_messages, owner);
    const int result = dialog.exec();
    RepaintBehind(owner);
    if (result != IDOK)
        return false;
    *name = dialog.Name();
    return true;
}
