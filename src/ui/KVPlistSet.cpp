/*
 * Lets the user edit the interval, repeat and effect settings of a slide show in three groups of
 * controls. The constructor builds the groups, ties each list to the radio button that enables it,
 * and last loads the settings through ChoiceFor() and Show(); Choice() reads the controls back the
 * other way. A key filter sits on the whole application while the dialog is visible, so showing,
 * hiding and destroying the dialog must keep its installation and removal paired.
 */
#include "KVPlistSet.h"

#include "DialogLayout.h"
#include "DigitKeyFilter.h"
#include "app/MessageNumbers.h"
#include "app/TextTable.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {

// Room the list needs beside its widest name: the drop-down arrow and the frame.
constexpr int ListChrome = 31;

// Rows are added in the order of textNumbers, so a row index in the list is also an index into
// textNumbers.
QComboBox* MakeList(QWidget* parent, const TextTable& texts, const QList<int>& textNumbers)
{
    auto* list = new QComboBox(parent);
    list->setEditable(false);
    int widest = 0;
    for (int number : textNumbers) {
        const QString text = texts.Text(number);
        list->addItem(text);
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(text));
    }
    // The names are never cut: the list, and with it its group and the dialog, grows to fit.
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // If the widest name takes 100 pixels, the list is at least 131 wide, or wider when its own
    // size hint asks for more.
    list->setMinimumWidth(std::max(list->minimumSizeHint().width(), widest + ListChrome));
    return list;
}

// Returns the group and hands its layout back through grid, overwriting what grid pointed to
// before. Column 2 takes all spare width, which keeps columns 0 and 1 packed to the left.
QGroupBox* MakeGroup(QWidget* parent, const TextTable& texts, int titleNumber, QGridLayout*& grid)
{
    auto* group = new QGroupBox(texts.Text(titleNumber), parent);
    grid = new QGridLayout(group);
    grid->setContentsMargins(18, 8, 14, 10);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(2, 1);
    return group;
}

} // namespace

KVPlistSet::KVPlistSet(const TextTable& texts, const SlideShowSettings& settings, QWidget* parent)
    : QDialog(parent)
    , m_keyFilter(new DigitKeyFilter(this))
{
    setWindowTitle(texts.Text(Msg::SettingsTitle));
    setModal(true);

    QList<int> intervalTexts;
    for (int i = 0; i < IntervalTable::Count; ++i)
        intervalTexts.append(IntervalTable::TextNumber(i));
    // Entry 0 of the effect table is left out, so row 0 of the effect list is table entry 1. The
    // interval list starts at 0, and there row and table entry agree.
    QList<int> effectTexts;
    for (int i = 1; i < EffectTable::Count; ++i)
        effectTexts.append(EffectTable::TextNumber(i));

    QGridLayout* grid = nullptr;
    m_intervalGroup = MakeGroup(this, texts, Msg::IntervalGroup, grid);
    m_manual = new QRadioButton(texts.Text(Msg::Manual), m_intervalGroup);
    m_automatic = new QRadioButton(texts.Text(Msg::Automatic), m_intervalGroup);
    m_intervalList = MakeList(m_intervalGroup, texts, intervalTexts);
    grid->addWidget(m_manual, 0, 0, 1, 3);
    grid->addWidget(m_automatic, 1, 0);
    grid->addWidget(m_intervalList, 1, 1, Qt::AlignLeft);
    MakeChoice(this, {m_manual, m_automatic});
    // grid is overwritten by the next two MakeGroup() calls, so the interval layout is kept here.
    // At the end grid is the effect group's layout, and the two get the same first column width.
    QGridLayout* intervalGrid = grid;

    m_repeatGroup = MakeGroup(this, texts, Msg::RepeatGroup, grid);
    m_repeatOn = new QRadioButton(texts.Text(Msg::On), m_repeatGroup);
    m_repeatOff = new QRadioButton(texts.Text(Msg::Off), m_repeatGroup);
    grid->addWidget(m_repeatOn, 0, 0, 1, 3);
    grid->addWidget(m_repeatOff, 1, 0, 1, 3);
    MakeChoice(this, {m_repeatOn, m_repeatOff});

    m_effectGroup = MakeGroup(this, texts, Msg::EffectGroup, grid);
    m_effectOn = new QRadioButton(texts.Text(Msg::On), m_effectGroup);
    m_effectOff = new QRadioButton(texts.Text(Msg::Off), m_effectGroup);
    m_effectList = MakeList(m_effectGroup, texts, effectTexts);
    grid->addWidget(m_effectOn, 0, 0);
    grid->addWidget(m_effectList, 0, 1, Qt::AlignLeft);
    grid->addWidget(m_effectOff, 1, 0, 1, 3);
    MakeChoice(this, {m_effectOn, m_effectOff});

    // Both lists start at the same distance from their group's edge.
    const int radioColumn = std::max(m_automatic->sizeHint().width(), m_effectOn->sizeHint().width());
    intervalGrid->setColumnMinimumWidth(0, radioColumn);
    grid->setColumnMinimumWidth(0, radioColumn);

    const DialogButtons buttons = MakeDialogButtons(this, texts, true);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;

    StackInDialog(this, {m_intervalGroup, m_repeatGroup, m_effectGroup}, buttons);

    connect(m_automatic, &QRadioButton::toggled, m_intervalList, &QWidget::setEnabled);
    connect(m_effectOn, &QRadioButton::toggled, m_effectList, &QWidget::setEnabled);
    Show(ChoiceFor(settings));
}

KVPlistSet::~KVPlistSet()
{
    // Covers destruction while the dialog is still visible: by the time the base class hides it,
    // this class's hideEvent() is no longer called. Removing a filter that is not installed does
    // nothing.
    qApp->removeEventFilter(m_keyFilter);
}

void KVPlistSet::Show(const SlideShowChoice& choice)
{
    (choice.automatic ? m_automatic : m_manual)->setChecked(true);
    m_intervalList->setCurrentIndex(choice.intervalIndex);
    // toggled is sent only when a button's state changes. If automatic was already unchecked,
    // choosing manual sends nothing for it and the list would stay enabled, so the state is set
    // directly here and for the effect list below.
    m_intervalList->setEnabled(choice.automatic);
    (choice.repeat ? m_repeatOn : m_repeatOff)->setChecked(true);
    (choice.effectOn ? m_effectOn : m_effectOff)->setChecked(true);
    m_effectList->setCurrentIndex(choice.effectIndex);
    m_effectList->setEnabled(choice.effectOn);
}

// Both list indexes are returned even while their list is disabled, so they mean something only
// together with automatic and effectOn. effectIndex is a row of the list, not an entry of the
// effect table.
SlideShowChoice KVPlistSet::Choice() const
{
    SlideShowChoice choice;
    choice.automatic = m_automatic->isChecked();
    choice.intervalIndex = m_intervalList->currentIndex();
    choice.repeat = m_repeatOn->isChecked();
    choice.effectOn = m_effectOn->isChecked();
    choice.effectIndex = m_effectList->currentIndex();
    return choice;
}

// The filter sits on the application, so it reaches the lists' pop-ups too.
void KVPlistSet::showEvent(QShowEvent* event)
{
    // Installing the same filter again moves it to the front instead of adding a second one, so a
    // single removal is enough after repeated show events.
    qApp->installEventFilter(m_keyFilter);
    QDialog::showEvent(event);
}

void KVPlistSet::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(m_keyFilter);
    QDialog::hideEvent(event);
}
