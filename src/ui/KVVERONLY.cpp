#include "KVVERONLY.h"

#include "Artwork.h"
#include "DesktopOpener.h"
#include "app/JobMessage.h"
#include "app/MessageNumbers.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>

namespace {

const QSize MinimumPicture(341, 211);
constexpr int Margin = 14;          // around the picture
constexpr int TextMargin = 24;      // between the picture's edge and the widest line
constexpr int ButtonBand = 12;      // above and below the OK button
const QColor LabelBackground(192, 192, 192);
const QColor LinkColour(0, 0, 255);

} // namespace

// Program version "1.2" with language pack "3.4" gives the prefix followed by "1.2 (Lib 3.4)"; an
// empty pack version drops the bracket.
QString KVVERONLY::VersionLine(const TextTable& texts, const QString& programVersion, const QString& languagePackVersion)
{
    QString line = texts.Text(Msg::VersionPrefix) + programVersion;
    if (!languagePackVersion.isEmpty())
        line += QStringLiteral(" (Lib ") + languagePackVersion + QLatin1Char(')');
    return line;
}

// An empty opener is replaced by OpenOnDesktop, so eventFilter() can call m_opener without testing
// it.
KVVERONLY::KVVERONLY(const QString& programVersion, const QString& languagePackVersion, Messenger messages,
                     UrlOpener opener, QWidget* parent)
    : QDialog(parent)
    , m_messages(std::move(messages))
    , m_opener(opener ? std::move(opener) : UrlOpener(OpenOnDesktop))
    , m_picture(new QLabel(this))
    , m_logo(new QLabel(this))
    , m_rule(new QLabel(this))
{
    setWindowTitle(m_messages.Text(Msg::VersionTitle));
    setModal(true);

    m_version = MakeLine(VersionLine(m_messages.Texts(), programVersion, languagePackVersion));
    m_copyright = MakeLine(m_messages.Text(Msg::Copyright));
    m_maker = MakeLine(m_messages.Text(Msg::Maker));
    m_credit1 = MakeLine(m_messages.Text(Msg::FirstCredit));
    m_credit2 = MakeLine(m_messages.Text(Msg::SecondCredit));

    QFont underlined = m_maker->font();
    underlined.setUnderline(true);
    m_maker->setFont(underlined);
    // Works on a copy of the palette MakeLine() set, so only the text colour changes and the grey
    // background stays.
    QPalette link = m_maker->palette();
    link.setColor(QPalette::WindowText, LinkColour);
    m_maker->setPalette(link);
    m_maker->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so the dialog watches the label's events itself.
    m_maker->installEventFilter(this);

    m_ok = new QPushButton(m_messages.Text(Msg::OkButton), this);
    m_ok->setDefault(true);
    m_ok->setMinimumWidth(std::max(80, m_ok->sizeHint().width()));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    LayOut();
}

QLabel* KVVERONLY::MakeLine(const QString& text)
{
    auto* label = new QLabel(text, this);
    // With the default automatic format, a text that looks like markup would be parsed as rich
    // text; plain text shows it as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    // Without this the label would not paint its Window colour and the picture would show through
    // behind the text.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, LabelBackground);
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setContentsMargins(0, 0, 0, 0);
    return label;
}

// The picture fills the dialog's upper part; the logo sits centred in its upper half, the rule
// across its middle, and the text block below the rule, every line starting at one left edge
// with the widest line centred. The picture grows when a line or the logo would not fit.
void KVVERONLY::LayOut()
{
    const qreal ratio = devicePixelRatioF();
    const QSize copyright = m_copyright->sizeHint();
    const QSize maker = m_maker->sizeHint();
    const int cy = std::max({maker.height(), copyright.height(), m_version->sizeHint().height()});
    const int copyrightWidth = copyright.width() + maker.width();
    const int block = std::max({copyrightWidth, m_version->sizeHint().width(), m_credit1->sizeHint().width(),
                                m_credit2->sizeHint().width()});

    const QPixmap logo = Artwork::AboutLogo(m_messages.Text(Msg::ProgramTitle), ratio);
    // Geometry is in device-independent pixels: a pixmap 200 pixels wide with a ratio of 2 is
    // placed as 100.
    const QSize logoSize = logo.deviceIndependentSize().toSize();
    // A block 300 wide gives 300 + 2 * 24 = 348; block and logo widths up to 293 leave the minimum
    // of 341.
    const int w = std::max({MinimumPicture.width(), block + 2 * TextMargin, logoSize.width() + 2 * TextMargin});
    // Ten lines' height leaves the four lines and their gaps room below the rule.
    const int h = std::max({MinimumPicture.height(), 10 * cy, 2 * (logoSize.height() + TextMargin)});
    const int x0 = Margin;
    const int y0 = Margin;

    m_picture->setPixmap(Artwork::AboutBackground(QSize(w, h), ratio));
    m_picture->setGeometry(x0, y0, w, h);
    // The picture overlaps the labels, which are its siblings, so it must be at the bottom of the
    // stack or it would cover them.
    m_picture->lower();

    const int half = h / 2;
    // The lower half minus four lines is split into ten parts. With h = 211 and cy = 16 this is
    // (105 - 64) / 10 = 4. The rows below use 4 + 1 + 3 + 1 = 9 parts, and the rest stays free at
    // the bottom.
    const int gap = std::max(1, (half - 4 * cy) / 10);
    m_logo->setPixmap(logo);
    m_logo->setGeometry(x0 + (w - logoSize.width()) / 2, y0 + (half - logoSize.height()) / 2, logoSize.width(),
                        logoSize.height());

    const QPixmap rule = Artwork::AboutRule(w - 2 * TextMargin, ratio);
    const QSize ruleSize = rule.deviceIndependentSize().toSize();
    const int y1 = y0 + (h - ruleSize.height()) / 2;
    m_rule->setPixmap(rule);
    m_rule->setGeometry(x0 + (w - ruleSize.width()) / 2, y1, ruleSize.width(), ruleSize.height());

    const int x = x0 + (w - block) / 2;
    const int y2 = y1 + 4 * gap;
    m_version->setGeometry(x, y2, m_version->sizeHint().width(), cy);
    const int y3 = y2 + cy + gap;
    m_copyright->setGeometry(x, y3, copyright.width(), cy);
    m_maker->setGeometry(x + copyright.width(), y3, maker.width(), cy);
    const int y4 = y3 + cy + 3 * gap;
    m_credit1->setGeometry(x, y4, m_credit1->sizeHint().width(), cy);
    m_credit2->setGeometry(x, y4 + cy + gap, m_credit2->sizeHint().width(), cy);

    const QSize ok = m_ok->sizeHint().expandedTo(m_ok->minimumSize());
    // With h = 211 and a button 24 high this is 14 + 211 + 24 + 24 = 273. The button's top is then
    // 14 + 211 + 12 = 237, which leaves ButtonBand above and below it, and its right edge lines up
    // with the picture's.
    const int clientHeight = y0 + h + 2 * ButtonBand + ok.height();
    m_ok->setGeometry(x0 + w - ok.width(), y0 + h + (clientHeight - y0 - h - ok.height()) / 2, ok.width(),
                      ok.height());
    setFixedSize(w + 2 * Margin, clientHeight);
}

// Only a left-button release inside the maker's label is consumed; all else goes on to QDialog.
// The position is relative to the label, as is its rect(), so the two compare directly.
bool KVVERONLY::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_maker && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A press that is dragged off the name before release is no click.
        if (mouse->button() == Qt::LeftButton && m_maker->rect().contains(mouse->position().toPoint())) {
            const QString address = m_messages.Text(Msg::SupportAddress);
            // Without a browser the address is shown, so the user can take it elsewhere.
            if (!m_opener(QUrl(address)))
                m_messages.Show({Msg::AddressNotOpened, {address}});
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
