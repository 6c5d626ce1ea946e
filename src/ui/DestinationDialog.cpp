/*
 * Runs a modal folder tree and hands back one path. Choose builds the dialog on the start folder;
 * a change of the tree's current row re-tests that folder with DestinationAllowed, which switches
 * OK on or off, and accept repeats the test before closing. The path is read from the tree after
 * exec returns, and the caller's string is written only on success.
 */
#include "DestinationDialog.h"

#include "app/MessageNumbers.h"
#include "app/StringTable.h"
#include "document/Destination.h"
#include "document/RemovableDrive.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Longer paths are taken as a cancellation, as the medium's paths are limited to this.
constexpr int MaxChosenPath = 261;

} // namespace

DestinationDialog::DestinationDialog(const QString& title, const QString& startFolder,
                                     const QString& workingFolder, QWidget* parent)
    : QDialog(parent)
    , m_workingFolder(workingFolder)
    , m_model(new QFileSystemModel(this))
    , m_tree(new QTreeView(this))
    , m_ok(new QPushButton(LoadText(Msg::OkButton), this))
    , m_cancel(new QPushButton(LoadText(Msg::CancelButton), this))
{
    setWindowTitle(LoadText(Msg::DestinationTitle));
    setModal(true);

    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setReadOnly(true);
    m_model->setRootPath(QStringLiteral("/"));
    m_tree->setModel(m_model);
    m_tree->setRootIndex(m_model->index(QStringLiteral("/")));
    m_tree->setHeaderHidden(true);
    // Column 0 holds the name; the size, type and date columns behind it are hidden.
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_tree->hideColumn(column);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setMinimumSize(320, 360);
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { OnSelectionChanged(); });

    m_ok->setDefault(true);
    // Nothing is current yet, so OK starts disabled. The start folder selected at the end of the
    // constructor can enable it only through currentChanged, so that signal must be connected by
    // then.
    m_ok->setEnabled(false);
    connect(m_ok, &QPushButton::clicked, this, &DestinationDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &DestinationDialog::reject);

    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(title, this);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addWidget(m_tree);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    if (!startFolder.isEmpty())
        SelectFolder(startFolder);
}

void DestinationDialog::SelectFolder(const QString& folder)
{
    // A path the model cannot find gives an invalid index; the selection and the state of OK then
    // stay as they were.
    const QModelIndex index = m_model->index(folder);
    if (!index.isValid())
        return;
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index);
}

QString DestinationDialog::SelectedFolder() const
{
    const QModelIndex index = m_tree->currentIndex();
    return index.isValid() ? m_model->filePath(index) : QString();
}

void DestinationDialog::OnSelectionChanged()
{
    m_ok->setEnabled(DestinationAllowed(SelectedFolder(), m_workingFolder));
}

void DestinationDialog::accept()
{
    // Enter reaches here too, whatever the button's state.
    if (DestinationAllowed(SelectedFolder(), m_workingFolder))
        QDialog::accept();
}

QString DestinationStartFolder()
{
    QString folder;
    if (FindRemovableDrive(&folder))
        return folder;
    // With no usable folder the result is empty: the constructor then preselects nothing and OK
    // waits for a choice in the tree.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QString();
}

bool DestinationDialogChooser::Choose(QWidget* owner, const QString& title, QString* folder)
{
    // The working folder is asked for at every call, so the dialog tests against the current one.
    DestinationDialog dialog(title, DestinationStartFolder(), m_workingFolder ? m_workingFolder() : QString(), owner);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString chosen = dialog.SelectedFolder();
    // A path of 260 characters is still returned, one of 261 is refused.
    if (chosen.isEmpty() || chosen.size() >= MaxChosenPath)
        return false;
    *folder = chosen;
    return true;
}
