/*
 * Builds the main window and carries traffic both ways between its widgets and the
 * PresentationController. Menu items, toolbar buttons and the save button end in RunCommand, while
 * what the user does to the strip goes straight to the controller. The answers come back through
 * the observer methods, which raise m_showing while they reload, scroll or select, so that the
 * strip's own signals are not mistaken for the user's. The constructor makes the widgets first,
 * then the helpers that refer to them, then the menu, toolbar and layout, and starts the
 * controller last. Closing passes through closeEvent, which offers to save before
 * m_mainWindowActive drops to 0.
 */
#include "MainDialog.h"

#include "Artwork.h"
#include "CIkThumb.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "DialogCommands.h"
#include "DropErea.h"
#include "MenuTemplate.h"
#include "app/MessageFormat.h"
#include "QtFileChooser.h"
#include "ThumbnailOperations.h"
#include "WindowUser.h"
#include "session/DropOutcome.h"
#include "app/MessageNumbers.h"
#include "app/Messages.h"
#include "app/NearestExistingFolder.h"
#include "app/SettingsFile.h"
#include "session/Session.h"
#include "app/SortByName.h"
#include "app/TextPaths.h"
#include "app/TextTable.h"
#include "session/PresentationController.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The toolbar: command ids left to right, 0 for a separator.
constexpr int ToolbarLayout[] = {
    CommandId::Clear, CommandId::Open, CommandId::Save, 0, CommandId::AddImages, CommandId::Delete, 0,
    CommandId::MoveEarlier, CommandId::MoveLater, 0, CommandId::Convert, 0, CommandId::PresentationSettings,
    CommandId::Preview,
};

// The tooltip message of each toolbar command; any other tool has no text.
int TooltipMessage(int command)
{
    // Each command in ToolbarLayout has its case here. A new button without one gets 0, which
    // CreateToolBar turns into an empty tooltip without looking up a message.
    switch (command) {
    case CommandId::Clear: return Msg::CommandNew;
    case CommandId::Open: return Msg::CommandOpen;
    case CommandId::Save: return Msg::CommandSave;
    case CommandId::AddImages: return Msg::CommandAdd;
    case CommandId::Delete: return Msg::CommandDelete;
    case CommandId::MoveEarlier: return Msg::CommandMoveEarlier;
    case CommandId::MoveLater: return Msg::CommandMoveLater;
    case CommandId::PresentationSettings: return Msg::CommandSettings;
    case CommandId::Convert: return Msg::CommandConvert;
    case CommandId::Preview: return Msg::CommandPreview;
    default: return 0;
    }
}

// Strip and picture lie in the same grid cell, so they share one smallest size and the window
// keeps its shape when one covers the other.
const QSize ListSize(610, 225);
const QSize PictureSize = ListSize;

} // namespace

MainDialog::MainDialog(Session& session, Services services, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_services(std::move(services))
{
    // A chooser given from outside is only borrowed; our own is owned by m_ownChooser. Either way
    // m_services.chooser is set from here on, so FileSelection uses it without a check.
    if (!m_services.chooser) {
        m_ownChooser = std::make_unique<QtFileChooser>();
        m_services.chooser = m_ownChooser.get();
    }
    if (!m_services.ctrlHeld) {
        // This asks the keyboard itself. The modifiers of the last event this program received
        // could be out of date once a system file dialog has taken the key presses.
        m_services.ctrlHeld = [] {
            return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
        };
    }

    // The arrangement's own size is the smallest; the window grows and maximises from there.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(Artwork::ApplicationIcon());

    m_drop = new DropErea(this);
    m_list = new CIkThumb(m_drop);
    m_picture = new QLabel(m_drop);
    m_counter = new QLabel(this);
    m_saveButton = new QPushButton(this);
    // The working folder is passed as a function, not as a path, so each use asks the session for
    // its present folder.
    m_thumbnails = std::make_unique<ThumbnailOperations>(*m_list, m_session.Document(),
                                                         [this] { return m_session.WorkingFolder(); });
    m_user = std::make_unique<WindowUser>(*this, m_session.Messages(), [this] { return m_session.WorkingFolder(); }, m_services.nameAsker,
                                          m_services.destinations);
    // The controller keeps to the window and m_user, and the commands to the controller, so they
    // are made in this order. The members are declared in the same order and so are destroyed in
    // reverse, all before the child widgets go.
    m_controller = std::make_unique<PresentationController>(m_session, *this, *m_user);
    m_commands = std::make_unique<WindowCommands>(
        *m_controller, *this, std::make_unique<DialogCommands>(*m_controller, *this, m_services.openUrl));
    // The strip tells only what the user did; the strip shows what the controller then says.
    connect(m_list, &CIkThumb::ListEvent, this, [this] {
        // The strip also sends this event while the window itself reloads or selects. Passing that
        // on would overwrite the session's selection with a passing state of the strip.
        if (!m_showing)
            m_controller->SelectImage(m_thumbnails->FirstSelectedThumbnail());
    });
    connect(m_list->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!m_showing)
            m_controller->ScrolledTo(m_thumbnails->FirstVisibleThumbnail());
    });
    connect(m_list, &CIkThumb::ItemDragged, this, [this](int from, int to) { m_controller->MoveTo(from, to); });
    connect(m_drop, &DropErea::FilesDropped, this,
            [this](const QStringList& paths, bool ctrlHeld) { m_commands->FilesDropped(paths, ctrlHeld); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { RunCommand(CommandId::SaveAs); });

    // From here Escape is ignored by reject() and closeEvent offers to save.
    m_mainWindowActive = 1;
    UpdateTitle(QString());
    m_saveButton->setText(m_session.Text(Msg::SaveButton));
    CreateMenu();
    CreateToolBar();
    LayOut();
    RestoreSize();
    // This comes after the menu, toolbar and layout because CommandState reaches only actions
    // already in the two tables, and it needs the picture and the save button in place.
    m_controller->Begin();
    // With these folders empty, the first file selection of each kind starts in the folder kept in
    // the settings.
    m_session.LastPresentationFolder.clear();
    m_session.LastImageFolder.clear();
    m_session.LastPowerPointFolder.clear();
    m_listWindow = nullptr;
}

// Defined here, where the types held by the unique_ptr members are complete; the header only
// declares several of them.
MainDialog::~MainDialog() = default;

// Builds the menu bar from the template and files each action under its command id, the table that
// CommandState and the shortcuts below use. If a template names an id twice, both items run the
// command but only the later one stays in the table.
void MainDialog::CreateMenu()
{
    auto* bar = new QMenuBar(this);
    m_menuBar = bar;
    for (const MenuTemplate& menuTemplate : LoadMainMenu(m_session.Texts())) {
        QMenu* menu = bar->addMenu(menuTemplate.title);
        for (const MenuItemTemplate& item : menuTemplate.items) {
            if (item.command == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(item.text);
            const int command = item.command;
            connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
            m_menuActions.insert(command, action);
        }
    }
    // Our own item follows the slide-show settings, also in a language pack's menu.
    if (QAction* settings = m_menuActions.value(CommandId::PresentationSettings)) {
        // An action made by QMenu::addAction has that menu as its parent, which is how the menu
        // holding the settings item is found again.
        QMenu* menu = qobject_cast<QMenu*>(settings->parent());
        const QList<QAction*> items = menu ? menu->actions() : QList<QAction*>();
        const qsizetype at = items.indexOf(settings);
        if (menu && at >= 0) {
            auto* preview = new QAction(m_session.Text(Msg::PreviewMenuItem), menu);
            // When the settings item is last, value(at + 1) is null and insertAction then appends.
            // With five items and settings at index 4, value(5) is null and the preview becomes
            // the sixth.
            menu->insertAction(items.value(at + 1), preview);
            connect(preview, &QAction::triggered, this, [this] { RunCommand(CommandId::Preview); });
            m_menuActions.insert(CommandId::Preview, preview);
        }
    }
    // The accelerators are the program's own whatever the language: they act only while their
    // menu item is enabled.
    if (QAction* undo = m_menuActions.value(CommandId::Undo))
        undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    if (QAction* remove = m_menuActions.value(CommandId::Delete))
        remove->setShortcut(QKeySequence(Qt::Key_Delete));
    if (QAction* preview = m_menuActions.value(CommandId::Preview))
        preview->setShortcut(QKeySequence(Qt::Key_F5));
    // And the keys people expect of any desktop program; the menu shows them beside the items.
    const std::pair<int, QKeySequence> commonKeys[] = {
        {CommandId::Save, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {CommandId::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {CommandId::Open, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {CommandId::Exit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {CommandId::Help, QKeySequence(Qt::Key_F1)},
    };
    for (const auto& [command, key] : commonKeys) {
        // A language pack's menu may lack an item; its key is then left unassigned.
        if (QAction* action = m_menuActions.value(command))
            action->setShortcut(key);
    }
    // The keys work wherever the focus is inside this window, but not while another window, such
    // as an open dialog, is the active one.
    for (QAction* action : m_menuActions)
        action->setShortcutContext(Qt::WindowShortcut);
}

QList<QAction*> MainDialog::MenuBarActions() const
{
    // The member is a plain QWidget pointer, but CreateMenu puts nothing but a QMenuBar in it, so
    // the static cast holds once CreateMenu has run.
    return static_cast<QMenuBar*>(m_menuBar)->actions();
}

void MainDialog::CreateToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolbar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(24, 24));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (int command : ToolbarLayout) {
        if (command == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QIcon icon;
        // The icon gets the image at both scales, so that QIcon can choose the better one for the
        // screen's pixel ratio.
        icon.addPixmap(Artwork::ToolbarImage(command, 1.0));
        icon.addPixmap(Artwork::ToolbarImage(command, 2.0));
        QAction* action = m_toolBar->addAction(icon, QString());
        const int message = TooltipMessage(command);
        action->setToolTip(message ? m_session.Text(message) : QString());
        connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
        m_toolActions.insert(command, action);
    }
}

void MainDialog::LayOut()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->setMenuBar(m_menuBar);

    auto* toolRow = new QHBoxLayout;
    toolRow->setContentsMargins(2, 0, 14, 0);
    toolRow->addWidget(m_toolBar);
    toolRow->addStretch();
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    // Room for a long counter text is reserved at once, so the label need not widen as the numbers
    // gain digits.
    m_counter->setMinimumWidth(m_counter->fontMetrics().horizontalAdvance(QStringLiteral("( 500 / 500 )")) + 8);
    toolRow->addWidget(m_counter, 0, Qt::AlignRight | Qt::AlignBottom);
    root->addLayout(toolRow);

    // The toolbar's bottom border.
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    root->addWidget(rule);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(11, 6, 11, 10);
    body->setSpacing(8);

    // The strip and the picture take what the window gives beyond the arrangement's size: the
    // strip shows more thumbnails, the picture is drawn again at its new size.
    m_list->setMinimumSize(ListSize);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_picture->setMinimumSize(PictureSize);
    // Every resize gives the label a new pixmap. Ignored keeps that pixmap's size from coming back
    // into the layout as the size the label wants.
    m_picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_picture->setAlignment(Qt::AlignCenter);
    // The filter draws the picture on each resize, so it is installed before the layout gives the
    // label its first size.
    m_picture->installEventFilter(this);
    auto* frame = new QGridLayout(m_drop);
    frame->setContentsMargins(1, 1, 1, 1);
    // Both widgets go in one cell, and raise() puts the picture on top. CommandState then only
    // shows or hides the picture; the strip beneath stays laid out.
    frame->addWidget(m_list, 0, 0);
    frame->addWidget(m_picture, 0, 0);
    m_picture->raise();
    m_picture->hide();
    // A first-time user sees what to do, not only a picture; the line goes with the picture.
    m_emptyHint = new QLabel(m_session.Text(Msg::EmptyWindowHint), m_picture);
    m_emptyHint->setObjectName(QStringLiteral("emptyHint"));
    m_emptyHint->setWordWrap(true);
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setTextFormat(Qt::PlainText);
    m_emptyHint->setStyleSheet(QStringLiteral("QLabel#emptyHint { color: #243447; background: rgba(255, 255, 255, 215);"
                                              " border-radius: 6px; padding: 5px 12px; }"));
    QFont hintFont = m_emptyHint->font();
    hintFont.setPointSizeF(hintFont.pointSizeF() * 1.1);
    m_emptyHint->setFont(hintFont);
    auto* pictureLayout = new QVBoxLayout(m_picture);
    pictureLayout->setContentsMargins(16, 8, 16, 8);
    // The stretch above the hint pushes it to the bottom of the picture.
    pictureLayout->addStretch();
    pictureLayout->addWidget(m_emptyHint);
    body->addWidget(m_drop);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    // Push buttons in a QDialog are automatic defaults unless told otherwise, and Enter could then
    // press this one.
    m_saveButton->setAutoDefault(false);
    m_saveButton->setDefault(false);
    // The text was set before LayOut, so the size hint already measures it: a short label gets 96
    // pixels, a longer one in another language its full width.
    m_saveButton->setMinimumWidth(std::max(96, m_saveButton->sizeHint().width()));
    buttonRow->addWidget(m_saveButton);
    body->addLayout(buttonRow);
    root->addLayout(body, 1);

    root->setSizeConstraint(QLayout::SetMinimumSize);
    resize(minimumSizeHint());
}

void MainDialog::RestoreSize()
{
    // Zero in either side means that no size was kept, and the layout's own size stays. The
    // screen's limit is applied first and the layout's minimum last, so the minimum wins on a very
    // small screen. A kept 2560 x 1440 on a screen with 1920 x 1040 free becomes 1920 x 1040.
    const AppSettings& settings = m_session.Settings();
    if (settings.WINDOW_WIDTH > 0 && settings.WINDOW_HEIGHT > 0) {
        QSize size(settings.WINDOW_WIDTH, settings.WINDOW_HEIGHT);
        // A size kept from a larger screen would put the window's edges out of reach.
        if (const QScreen* screen = this->screen())
            size = size.boundedTo(screen->availableGeometry().size());
        resize(size.expandedTo(minimumSizeHint()));
    }
    // Maximising follows the resize, so the kept size is the one the window returns to.
    if (settings.WINDOW_MAXIMISED)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainDialog::RememberSize()
{
    AppSettings& settings = m_session.Settings();
    // A maximised window reports the size it would have when restored; keeping the full-screen
    // size would leave nothing to go back to.
    const QSize size = isMaximized() ? normalGeometry().size() : this->size();
    if (size.isValid()) {
        // The cap comes before the cast to 16 bits, where a side of 70000 would otherwise wrap
        // round to 4464.
        settings.WINDOW_WIDTH = std::uint16_t(std::min(size.width(), MaxWindowSide));
        settings.WINDOW_HEIGHT = std::uint16_t(std::min(size.height(), MaxWindowSide));
    }
    settings.WINDOW_MAXIMISED = isMaximized() ? 1 : 0;
}

bool MainDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_picture && event->type() == QEvent::Resize) {
        const QSize size = m_picture->size();
        // A label without width or height gets no new picture. The event still goes on to the base
        // class, so the label handles its resize as usual.
        if (!size.isEmpty())
            m_picture->setPixmap(Artwork::EmptyWindowPicture(size, devicePixelRatioF()));
    }
    return QDialog::eventFilter(watched, event);
}

void MainDialog::CommandState(AppState state)
{
    // The inputs are read from the session at each call, so the session must already hold its new
    // count, selection and undo state when the state change is announced.
    CommandInputs inputs;
    inputs.powerPointAvailable = m_session.PowerPointAvailable;
    inputs.imageCount = m_session.Document().Count();
    inputs.undoAvailable = m_session.Document().CanUndo();
    inputs.selected = m_session.Strip().selected;
    const CommandAvailability availability = CommandsFor(state, inputs);

    // The picture is settled before the early return: a state may show or hide it and yet leave
    // the commands as they are.
    if (availability.picture != CommandAvailability::Picture::Unchanged)
        m_picture->setVisible(availability.picture == CommandAvailability::Picture::Shown);
    if (!availability.changesCommands)
        return;
    // Disabling a menu action also silences its shortcut. Menu, toolbar and save button take their
    // answer from the same availability, so they cannot disagree.
    for (auto it = m_menuActions.constBegin(); it != m_menuActions.constEnd(); ++it)
        it.value()->setEnabled(availability.IsEnabled(it.key()));
    for (auto it = m_toolActions.constBegin(); it != m_toolActions.constEnd(); ++it)
        it.value()->setEnabled(availability.IsEnabled(it.key()));
    m_saveButton->setEnabled(availability.IsEnabled(CommandId::SaveAs));
}

void MainDialog::UpdateTitle(const QString& path)
{
    QString title;
    if (path.isEmpty()) {
        title = m_session.Text(Msg::ProgramTitle);
    } else {
        // The name and the extension from its last dot, as the title shows them: [ Show.plf ].
        const QString fileName = QFileInfo(path).fileName();
        // Only the last dot divides: "Show.v2.plf" gives "Show.v2" and ".plf", and a name without
        // a dot gets an empty extension.
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        const QString name = dot < 0 ? fileName : fileName.left(dot);
        const QString extension = dot < 0 ? QString() : fileName.mid(dot);
        title = FormatMessageText(m_session.Text(Msg::TitleWithFile), {name, extension});
    }
    setWindowTitle(title.left(599));
}

void MainDialog::UpdateCounter()
{
    const int count = m_session.Document().Count();
    if (count == 0) {
        m_counter->clear();
        return;
    }
    // The session counts from 0 and the text from 1: image 2 of 10 in the session reads as 3 and
    // 10. A selection of -1 reads as 0.
    const int selected = m_session.Strip().selected;
    m_counter->setText(FormatMessageText(m_session.Text(Msg::Counter), {selected + 1, count}));
}

void MainDialog::ThumbnailFocus()
{
    if (!m_listWindow)
        m_listWindow = m_list->ListWindow();
    m_listWindow->setFocus(Qt::OtherFocusReason);
}

// Sorts the list in place. The leading :: names the free function; without it the method would
// call itself without end.
void MainDialog::SortByName(QStringList& list)
{
    ::SortByName(list);
}

// Returns true with the chosen paths appended to result and their folder remembered, or false when
// the user cancels. A choice of too many images empties result and asks again, so cancelling after
// that leaves it empty.
bool MainDialog::FileSelection(FileSelectionMode mode, QStringList& result, bool* ctrlHeld)
{
    AppSettings& settings = m_session.Settings();
    FileChooserRequest request;
    // Both pointers are set in every case of the switch, and the loop below reads and writes the
    // folders through them.
    QString* remembered = nullptr;
    // The settings key that keeps the folder for the next run; it is also where the selection
    // starts when none was chosen in this run.
    QString* kept = nullptr;
    switch (mode) {
    case FileSelectionMode::Presentation:
        request.filter = m_session.Text(Msg::PresentationFilter);
        request.title = m_session.Text(Msg::CommandOpen);
        remembered = &m_session.LastPresentationFolder;
        kept = &settings.HOLD_DEFAULT_FOLDER;
        break;
    case FileSelectionMode::Images:
        request.allKindsFilter = ExtensionsFilter(m_session.Texts(), Msg::AllImagesFilter, ImageExtensions());
        request.filter = m_session.Text(Msg::ImageFilter);
        request.title = m_session.Text(Msg::ChooseImagesTitle);
        request.multiple = true;
        remembered = &m_session.LastImageFolder;
        // Images and PowerPoint files have separate folders within a run but share this settings
        // key, so the next run starts both where either was last chosen.
        kept = &settings.PPTF_DEFAULT_FOLDER;
        break;
    case FileSelectionMode::PowerPoint:
        request.allKindsFilter = ExtensionsFilter(m_session.Texts(), Msg::AllDecksFilter, DeckExtensions());
        request.filter = m_session.Text(Msg::DeckFilter);
        request.title = m_session.Text(Msg::ChooseDeckTitle);
        remembered = &m_session.LastPowerPointFolder;
        kept = &settings.PPTF_DEFAULT_FOLDER;
        break;
    }

    for (;;) {
        // Worked out anew on each turn, because a refused choice of images changes the remembered
        // folder.
        request.startFolder = NearestExistingFolder(remembered->isEmpty() ? *kept : *remembered);
        QStringList chosen;
        if (!m_services.chooser->Choose(this, request, &chosen) || chosen.isEmpty())
            return false;
        // Read as soon as the chooser returns, before a message box could give the user time to
        // let go of the key.
        if (ctrlHeld)
            *ctrlHeld = m_services.ctrlHeld();
        result.append(chosen);
        // Images already in the presentation count too, and a total of exactly MaxImages is
        // accepted. Only image files are counted here.
        if (mode == FileSelectionMode::Images && m_session.Document().Count() + chosen.size() > MaxImages) {
            m_session.Messages().Show(Msg::TooManyImages);
            // Ask again in the folder just used.
            m_session.LastImageFolder = FolderOfPath(chosen.first());
            result.clear();
            continue;
        }
        *remembered = FolderOfPath(chosen.first());
        // A folder path that is too long serves for this run only; the settings keep the earlier
        // one.
        if (remembered->size() <= MaxPathLength)
            *kept = *remembered;
        return true;
    }
}

void MainDialog::RunCommand(int command)
{
    m_commands->Run(command);
}

void MainDialog::RequestClose()
{
    // Closing goes through the same path as the window's close button, after this returns.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

bool MainDialog::OfferToSave()
{
    return m_controller->OfferToSave();
}

void MainDialog::OpenPresentationFile(const QString& path)
{
    m_controller->OpenFile(path);
}

void MainDialog::ImagesReplaced(StripPosition strip)
{
    // Raised before the reload, which can scroll the strip and drop its selection; ShowStrip
    // lowers it again.
    m_showing = true;
    m_thumbnails->ReloadThumbnails(strip.firstVisible);
    ShowStrip(strip);
}

void MainDialog::ImagesChanged(StripPosition strip)
{
    m_showing = true;
    m_thumbnails->RefreshThumbnails(strip.firstVisible);
    ShowStrip(strip);
}

void MainDialog::StripChanged(StripPosition strip)
{
    m_showing = true;
    ShowStrip(strip);
}

// Expects m_showing to be raised by the caller and lowers it when the strip is in place. A
// negative selection leaves the strip's own selection alone.
void MainDialog::ShowStrip(StripPosition strip)
{
    m_thumbnails->ScrollTo(strip.firstVisible);
    if (strip.selected >= 0)
        m_thumbnails->SelectThumbnail(strip.selected);
    m_showing = false;
    // Near its end the strip cannot show from as far on as it was told: the next edit starts
    // from where it stopped.
    const int shown = m_thumbnails->FirstVisibleThumbnail();
    // If ten thumbnails exist, five fit and the strip is told to start at 8, it stops at 5, and
    // the controller is given 5. This direct call is not held back by m_showing.
    if (shown != strip.firstVisible)
        m_controller->ScrolledTo(shown);
}

void MainDialog::ImagesCleared()
{
    m_thumbnails->ClearThumbnails();
}

void MainDialog::SlidesMade(const QStringList& names)
{
    // No strip position comes with these names, so ShowStrip is not called and the flag is lowered
    // here.
    m_showing = true;
    m_thumbnails->ShowFiles(names);
    m_showing = false;
}

void MainDialog::BusyChanged(bool busy)
{
    if (busy) {
        // Qt stacks override cursors, so each busy call needs its matching call with false. The
        // repaint is immediate because the work that follows may keep the event loop from
        // painting.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        repaint();
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

void MainDialog::accept()
{
    // Enter does nothing in this window.
}

void MainDialog::reject()
{
    // Escape ends the window only inside the close path.
    if (m_mainWindowActive == 0)
        QDialog::reject();
}

void MainDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog would use Enter to press a default button. Other keys go on to it, Escape among
    // them, which ends up in reject().
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MainDialog::closeEvent(QCloseEvent* event)
{
    // When the user stops the close, the event is ignored and the flag stays 1. Once it is 0, a
    // further close event does not ask again.
    if (m_mainWindowActive != 0) {
        if (!m_controller->OfferToSaveOnClose()) {
            event->ignore();
            return;
        }
        m_mainWindowActive = 0;
    }
    // The size is taken while the window is still up, since the reject below hides it. That call
    // goes to QDialog directly and ends a running exec().
    RememberSize();
    event->accept();
    QDialog::reject();
}
