// Takes the user guide's pictures from the real window and dialogs, drawn off screen, so the
// guide shows the program as it is. Run by the build for each language.
//
//   kv_guide_shots OUTPUT-FOLDER [PACK-FOLDER]
//
// Without a pack the program's own (Japanese) texts are shown.
#include "session/DropOutcome.h"
#include "app/LanguagePack.h"
#include "app/LanguageResources.h"
#include "session/Session.h"
#include "document/PresentationFile.h"
#include "session/PresentationController.h"
#include "ui/CIkThumb.h"
#include "ui/FileChooser.h"
#include "ui/KVOPONLY.h"
#include "ui/KVPlistSet.h"
#include "ui/MainDialog.h"
#include "ui/QtFileChooser.h"
#include "ui/ScreenLanguage.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QTemporaryDir>
#include <QTranslator>

#include <cstdio>

namespace {

// Runs the event loop for the whole time given, even when nothing is pending, since layouts,
// timers and background work may post events late. Each pass handles events for at most about 20
// ms, so the deadline is overrun only slightly unless a single handler takes long.
void Settle(int milliseconds = 150)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Settles first so that pending layout and painting are done before the widget is grabbed. On
// failure it has already named the path on stderr, so callers just return 1.
bool Save(QWidget& widget, const QString& folder, const char* name)
{
    Settle();
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    if (widget.grab().save(path, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

// A slide of a made-up talk: a coloured title bar, a few lines and a chart.
QImage Slide(int number)
{
    QImage image(1024, 768, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Steps of 47 degrees keep the eight slides apart in hue: slide 1 gets 47, slide 8 gets 376 %
    // 360 = 16.
    const QColor colour = QColor::fromHsv((number * 47) % 360, 150, 190);
    p.fillRect(0, 0, 1024, 150, colour);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(72);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(60, 0, 900, 150), Qt::AlignVCenter, QString::number(number));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x60, 0x66, 0x70));
    for (int line = 0; line < 4; ++line)
        p.drawRoundedRect(QRectF(80, 230 + line * 90, 420 - line * 60, 28), 10, 10);
    p.setBrush(colour);
    for (int bar = 0; bar < 4; ++bar) {
        // Heights stay within 120 to 379, so a bar standing on y = 640 never reaches the title
        // bar. Slide 1 gives 173 for its first bar and 120 + 266 % 260 = 126 for its last.
        const int height = 120 + ((number * 53 + bar * 71) % 260);
        p.drawRect(QRectF(580 + bar * 95, 640 - height, 70, height));
    }
    return image;
}

} // namespace

int main(int argc, char* argv[])
{
    // Off screen, and with settings of its own: the file dialog keeps its history in the user's.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toLocal8Bit());
    // Qt picks its platform while QApplication is constructed, so this has to come before it; a
    // platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Counted after QApplication has taken out the options Qt itself understands, such as
    // -platform.
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER [PACK-FOLDER]\n", argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(output) || !home.isValid())
        return 1;
    Session session;
    if (argc == 3) {
        auto pack = LanguagePack::OpenIn(QString::fromLocal8Bit(argv[2]));
        if (!pack) {
            std::fprintf(stderr, "cannot load the language pack in %s\n", argv[2]);
            return 1;
        }
        // The pack goes in before the Qt translation and the window, which are both set up from
        // this session.
        session.UseLanguagePack(std::move(pack));
    }
    UseFontForTexts();
    QTranslator qtTexts;
    InstallQtTranslation(qtTexts, session);

    const QString work = QDir(home.path()).filePath(QStringLiteral("work"));
    const QString photos = QDir(home.path()).filePath(QStringLiteral("Pictures"));
    QDir().mkpath(work);
    QDir().mkpath(photos);
    session.SetWorkingFolder(work);
    // Set by hand, so the pictures don't depend on what the building machine has installed.
    session.PowerPointAvailable = true;
    MainDialog window(session);
    window.show();
    if (!Save(window, output, "window-empty.png"))
        return 1;

    // A stored talk of eight slides, opened as the user would open it.
    const QString talk = QDir(home.path()).filePath(QStringLiteral("Talk"));
    QDir().mkpath(talk);
    Presentation stored;
    const int slides = 8;
    for (int i = 1; i <= slides; ++i) {
        const QString name = QStringLiteral("Talk-%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        const QImage slide = Slide(i);
        // Each slide is saved twice: as the talk's own image, and as a photo for the file dialog
        // to list at the end.
        if (!slide.save(QDir(talk).filePath(name), "JPEG", 90)
            || !slide.save(QDir(photos).filePath(QStringLiteral("photo-%1.jpg").arg(i)), "JPEG", 90))
            return 1;
        stored.AppendPlain(name, 0, 0);
    }
    if (!WritePresentationFile(stored, talk, QStringLiteral("Talk"), Messenger()))
        return 1;
    QEventLoop ready;
    // Connected before the talk is opened, so the signal can't be missed. If loading is already
    // over, the signal won't come again and exec() would wait forever, hence the IsLoading()
    // check.
    QObject::connect(window.ThumbnailList(), &CIkThumb::ThumbnailsReady, &ready, &QEventLoop::quit);
    window.Controller().OpenChosen(QDir(talk).filePath(QStringLiteral("Talk.plf")));
    if (window.ThumbnailList()->IsLoading())
        ready.exec();
    window.Controller().SelectImage(1);
    if (!Save(window, output, "window-images.png"))
        return 1;

    KVPlistSet settings(session.Texts(), session.Document().Settings(), &window);
    // Shown with show(), since exec() would block here until someone closed the dialog.
    settings.show();
    if (!Save(settings, output, "settings.png"))
        return 1;
    settings.hide();
    KVOPONLY options(session.Texts(), ConversionOptionsOf(session.Settings()), &window);
    options.show();
    if (!Save(options, output, "options.png"))
        return 1;
    options.hide();

    FileChooserRequest request;
    request.title = session.Text(186);
    request.allKindsFilter = ExtensionsFilter(session.Texts(), 1240, ImageExtensions());
    request.filter = session.Text(125);
    request.multiple = true;
    request.startFolder = photos;
    QFileDialog dialog(&window);
    PrepareFileDialog(dialog, request);
    dialog.show();
    // QFileDialog fills its list in the background, so it gets 600 ms on top of the 150 ms in
    // Save().
    Settle(600);
    return Save(dialog, output, "add-images.png") ? 0 : 1;
}
