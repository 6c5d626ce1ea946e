#include "DestinationDialog.h"

#include "RepaintBehind.h"
#include "app/MessageDetails.h"
#include "app/MessageFormat.h"
#include "app/MessageNumbers.h"
#include "app/Messages.h"
#include "app/SystemError.h"
#include "document/Destination.h"
#include "document/RemovableDrive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {

// Longer paths are taken as a cancellation, as the medium's paths are limited to this.
constexpr int MaxChosenPath = 261;

// The tree renames only the folder just made with New Folder; nothing else in it can be
// changed or dragged.
class FolderTreeModel final : public QFileSystemModel {
public:
    using QFileSystemModel::QFileSystemModel;

    void SetRenamable(const QString& folder) { m_renamable = folder; }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags flags = QFileSystemModel::flags(index) & ~(Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        if (!m_renamable.isEmpty() && index.isValid() && filePath(index) == m_renamable)
            flags |= Qt::ItemIsEditable;
        return flags;
    }

private:
    QString m_renamable;
};

// The whole path, allowed to wrap after each separator so a long one is never cut off.
QString WrappablePath(const QString& path)
{
    QString text = QDir::toNativeSeparators(path);
    text.replace(u'/', QStringLiteral("/\u200B"));
    return text;
}

QString UnusedFolderName(const QDir& parent, const QString& name)
{
    QString candidate = name;
    for (int n = 2; parent.exists(candidate); ++n)
        candidate = name + u' ' + QString::number(n);
    return candidate;
}

} // namespace

DestinationDialog::DestinationDialog(const QString& title, const QString& startFolder,
                                     const QString& workingFolder, Messenger messages,
                                     const QList<DestinationPlace>& places, QWidget* parent)
    : QDialog(parent)
    , m_workingFolder(workingFolder)
    , m_messages(std::move(messages))
    , m_model(new FolderTreeModel(this))
    , m_places(new QListWidget(this))
    , m_tree(new QTreeView(this))
    , m_path(new QLabel(this))
    , m_newFolder(new QPushButton(m_messages.Text(Msg::NewFolderButton), this))
    , m_ok(new QPushButton(m_messages.Text(Msg::OkButton), this))
    , m_cancel(new QPushButton(m_messages.Text(Msg::CancelButton), this))
{
    setWindowTitle(m_messages.Text(Msg::DestinationTitle));
    setModal(true);

    for (const DestinationPlace& place : places) {
        auto* item = new QListWidgetItem(place.name + QStringLiteral("  (") + QDir::toNativeSeparators(place.folder) + u')', m_places);
        item->setData(Qt::UserRole, place.folder);
        item->setToolTip(place.folder);
    }
    m_places->setVisible(!places.isEmpty());
    if (!places.isEmpty()) {
        const int rows = int(std::min<qsizetype>(places.size(), 4));
        m_places->setFixedHeight(rows * m_places->sizeHintForRow(0) + 2 * m_places->frameWidth() + 2);
    }
    connect(m_places, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { SelectFolder(item->data(Qt::UserRole).toString()); });
    connect(m_places, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { SelectFolder(item->data(Qt::UserRole).toString()); });

    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setReadOnly(false);   // for the new folder's name; the model's flags allow only that
    m_model->setRootPath(QStringLiteral("/"));
    m_tree->setModel(m_model);
    m_tree->setRootIndex(m_model->index(QStringLiteral("/")));
    m_tree->setHeaderHidden(true);
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_tree->hideColumn(column);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_tree->setMinimumSize(360, 200);
    // Tall enough to show a good part of the tree, but never taller than the screen.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().height() - 60 : 520;
    resize(sizeHint().width(), std::clamp(room, minimumSizeHint().height(), 520));
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { OnSelectionChanged(); });
    // Folders are read in the background: once the rows around the selection are in, it is
    // scrolled to again, as they may have pushed it out of sight.
    // Folders are read in the background and their rows push the start folder down: until the
    // user takes over, it is scrolled to again once the rows have settled.
    m_follow = new QTimer(this);
    m_follow->setSingleShot(true);
    m_follow->setInterval(0);
    connect(m_follow, &QTimer::timeout, this, &DestinationDialog::KeepSelectionInSight);
    connect(m_model, &QFileSystemModel::directoryLoaded, m_follow, qOverload<>(&QTimer::start));
    connect(m_model, &QAbstractItemModel::rowsInserted, m_follow, qOverload<>(&QTimer::start));
    connect(m_model, &QAbstractItemModel::layoutChanged, m_follow, qOverload<>(&QTimer::start));
    for (QObject* part : {static_cast<QObject*>(m_tree), static_cast<QObject*>(m_tree->viewport()),
                          static_cast<QObject*>(m_tree->verticalScrollBar())})
        part->installEventFilter(this);

    m_path->setWordWrap(true);
    m_path->setTextFormat(Qt::PlainText);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_ok->setDefault(true);
    m_ok->setEnabled(false);
    m_newFolder->setEnabled(false);
    m_newFolder->setAutoDefault(false);
    connect(m_newFolder, &QPushButton::clicked, this, &DestinationDialog::MakeNewFolder);
    connect(m_ok, &QPushButton::clicked, this, &DestinationDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &DestinationDialog::reject);

    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(title, this);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addWidget(m_places);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_path);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_newFolder);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    OnSelectionChanged();
    if (!startFolder.isEmpty() && !IsSystemFolder(startFolder))
        SelectFolder(startFolder);
    m_tree->setFocus();
}

void DestinationDialog::SelectFolder(const QString& folder)
{
    const QModelIndex index = m_model->index(folder);
    if (!index.isValid())
        return;
    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
        m_tree->expand(above);
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void DestinationDialog::KeepSelectionInSight()
{
    const QModelIndex current = m_tree->currentIndex();
    if (current.isValid() && m_following)
        m_tree->scrollTo(current, QAbstractItemView::PositionAtCenter);
}

bool DestinationDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Once the user scrolls, clicks or types in the tree, its view is theirs: a folder read
    // later must not pull it back to the start.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        m_following = false;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void DestinationDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The dialog's size is settled only now (a small screen makes it smaller), and the tree's
    // rows are laid out after that: scroll once they are.
    m_follow->start();
}

QString DestinationDialog::SelectedFolder() const
{
    const QModelIndex index = m_tree->currentIndex();
    return index.isValid() ? m_model->filePath(index) : QString();
}

bool DestinationDialog::Allowed(const QString& folder) const
{
    return DestinationAllowed(folder, m_workingFolder) && !IsSystemFolder(folder);
}

void DestinationDialog::OnSelectionChanged()
{
    const QString folder = SelectedFolder();
    const bool allowed = Allowed(folder);
    m_ok->setEnabled(allowed);
    m_newFolder->setEnabled(allowed);
    m_path->setText(FormatMessageText(m_messages.Text(Msg::DestinationPath), {WrappablePath(folder)}));
}

void DestinationDialog::MakeNewFolder()
{
    const QString parent = SelectedFolder();
    // A folder gone since it was selected is tried all the same, so the user hears why.
    if (parent.isEmpty() || (QFileInfo(parent).isDir() && !Allowed(parent)))
        return;
    const QDir parentDir(parent);
    const QString folder = parentDir.filePath(UnusedFolderName(parentDir, m_messages.Text(Msg::NewFolderName)));
    if (::mkdir(QFile::encodeName(folder).constData(), 0755) != 0) {
        const int error = errno;
        const int message = WriteFailureMessage(error, parent, Msg::FolderNotCreated);
        m_messages.ShowWith(message, WriteFailureDetail(m_messages.Texts(), message, error));
        return;
    }
    static_cast<FolderTreeModel*>(m_model)->SetRenamable(folder);
    const QModelIndex index = m_model->index(folder);
    SelectFolder(folder);
    if (index.isValid() && isVisible())
        m_tree->edit(index);
}

void DestinationDialog::accept()
{
    // Enter reaches here too, whatever the button's state.
    if (Allowed(SelectedFolder()))
        QDialog::accept();
}

QString DestinationStartFolder(const TextTable& texts)
{
    QString folder;
    if (FindRemovableDrive(texts, &folder) && !IsSystemFolder(folder))
        return folder;
    for (const QString& candidate : {QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                     QDir::homePath()}) {
        if (!candidate.isEmpty() && QDir(candidate).exists() && !IsSystemFolder(candidate))
            return candidate;
    }
    return QString();
}

QList<DestinationPlace> DestinationPlaces(const TextTable& texts)
{
    QList<DestinationPlace> places;
    for (const VolumeInfo& volume : MountedVolumes(texts)) {
        if (volume.removable && volume.ready)
            places.append({volume.displayName, volume.rootPath});
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists() && !IsSystemFolder(documents))
        places.append({texts.Text(Msg::DocumentsPlace), documents});
    const QString home = QDir::homePath();
    if (home != documents && QDir(home).exists() && !IsSystemFolder(home))
        places.append({texts.Text(Msg::HomePlace), home});
    return places;
}

bool DestinationDialogChooser::Choose(QWidget* owner, const QString& title, QString* folder)
{
    DestinationDialog dialog(title, DestinationStartFolder(m_messages.Texts()), m_workingFolder ? m_workingFolder() : QString(),
                             m_messages, DestinationPlaces(m_messages.Texts()), owner);
    const int result = dialog.exec();
    RepaintBehind(owner);
    if (result != QDialog::Accepted)
        return false;
    const QString chosen = dialog.SelectedFolder();
    if (chosen.isEmpty() || chosen.size() >= MaxChosenPath)
        return false;
    *folder = chosen;
    return true;
}
