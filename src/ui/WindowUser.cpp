/*
 * Answers the use cases' questions with dialogs over the owner window and runs their jobs under
 * the progress dialog. The constructor settles which name asker and folder chooser are used, so
 * the other methods call them without a null check.
 */
#include "WindowUser.h"

#include "DestinationDialog.h"
#include "KVCATDlg.h"
#include "KVSaveDlg.h"
#include "app/MessageNumbers.h"
#include "app/TextTable.h"

WindowUser::WindowUser(QWidget& owner, const Messenger& messages, std::function<QString()> workingFolder,
                       SaveNameAsker* nameAsker, DestinationChooser* destinations)
    : m_owner(owner)
    , m_messages(messages)
    , m_nameAsker(nameAsker)
    , m_destinations(destinations)
{
    // The unique_ptr owns only an asker made here; a given one stays the caller's and must outlive
    // this object.
    if (!m_nameAsker) {
        m_ownNameAsker = std::make_unique<KVSaveDlgAsker>(workingFolder, m_messages);
        m_nameAsker = m_ownNameAsker.get();
    }
    if (!m_destinations) {
        m_ownDestinations = std::make_unique<DestinationDialogChooser>(workingFolder, m_messages);
        m_destinations = m_ownDestinations.get();
    }
}

WindowUser::~WindowUser() = default;

bool WindowUser::RunJob(AppState mode, const JobFunction& job, const ItemsReady& ready)
{
    KVCATDlg progress(m_messages.Texts(), mode, job, &m_owner);
    // With the owner as context object, ready runs in the owner's thread even if another thread
    // emits the signal.
    if (ready)
        QObject::connect(&progress, &KVCATDlg::ItemsReady, &m_owner, ready);
    const int outcome = progress.exec();
    progress.JoinWorker();
    return outcome == IDOK;
}

bool WindowUser::AskSaveName(const QString& proposed, QString* name)
{
    return m_nameAsker->Ask(&m_owner, proposed, name);
}

bool WindowUser::ChooseDestination(QString* folder)
{
    return m_destinations->Choose(&m_owner, m_messages.Text(Msg::ChooseDestinationPrompt), folder);
}

bool WindowUser::MayReplace()
{
    return m_messages.Show(Msg::ReplaceExisting) == IDYES;
}
