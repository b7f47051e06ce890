/*
 * Runs the entry bar whose name box creates a node under the focused node of a tree list, or
 * starts a search when an override handler is set. SetTreeList hooks the tree's node-change event,
 * which leads to PrepareForNode: it refills the type menu with the types the tree accepts at that
 * node and selects one. CreateNode passes date and duration through the tree's QuickCreateValues,
 * inserts the node and focuses the parent again. Keys arrive through eventFilter, so the tree can
 * be walked while the focus stays in the bar. The hook captures the window, so DetachFromTreeList
 * must run before the window goes.
 */
#include "treelist/toolbar/QelQuickEditView.h"
#include "core/messages/QelServerCodes.h"

#include "columns/pickers/QelDatePickers.h"
#include "core/Kx7DateUtils.h"
#include "core/QelApplicationForm.h"
#include "core/QelNumberTexts.h"
#include "core/messages/QelServerMessages.h"
#include "platform/base/Clock.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/SysUtils.h"
#include "platform/window/KeyChar.h"
#include "platform/window/Translation.h"
#include "treelist/QelTreeList.h"
#include "treelist/toolbar/QelDDMenuToolbar.h"
#include "ui/buttons/QelButtons.h"
#include "ui/buttons/arrowbtn.h"
#include "ui/controls/QelComboBoxes.h"
#include "ui/controls/QelEdits.h"
#include "ui/controls/QelUnitSpinEdits.h"
#include "ui/panels/QelPanels.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

// Level of the node last prepared, handed to the tree's drop check; -1 stands for no node. Being
// static, it is shared by all windows of this class.
int TQelQuickEdit::s_level = -1;
// Set while CreateNode inserts, so that the focus changes caused by the insert do not rebuild the
// type menu. Also shared by all windows.
bool TQelQuickEdit::s_creating = false;

namespace
{
const char *const kSearchModes[7] = {
    "With all of the search strings",     "With some of the search strings", "With the exact phrase",
    "Attribute name begins with...",      "With all of the words",           "With at least one of the words",
    "Words must start with the following"};
// Matches kSearchModes by position, so both tables must be changed together: item 1, "With some of
// the search strings", gives '8'.
const char kSearchDigits[7] = {'7', '8', '2', '5', '0', '1', '3'};

TDateTime nowValue()
{
    const QDateTime now = Now();
    return EncodeDateTime(now.date(), now.time());
}

// Compares element ids from the first item on, following GetNext. Gives null for an empty tree or
// an unknown id.
TdxTreeListNode *nodeByUid(const TQelTreeList &tree, const QString &uid)
{
    for (TdxTreeListNode *node = tree.Count() > 0 ? tree.Items(0) : nullptr; node; node = node->GetNext()) {
        QString nodeUid;
        GetNodeUid(node, nodeUid);
        if (nodeUid == uid)
            return node;
    }
    return nullptr;
}

// A lowered bevel line along the bottom edge: a shadow row above a highlight row.
class TBottomBevelLine : public QWidget
{
public:
    explicit TBottomBevelLine(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("BottomBevel"));
        // The line lies over the controls, so mouse events must pass through it to them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(0, height() - 2, width(), 1, palette().color(QPalette::Dark));
        p.fillRect(0, height() - 1, width(), 1, palette().color(QPalette::Light));
    }
};

// Gives the new widget a row layout with 2 pixel margins; callers add their controls through
// layout() and rely on it being there.
QWidget *panel(QWidget *parent, const char *name)
{
    auto *p = new QWidget(parent);
    p->setObjectName(QString::fromLatin1(name));
    auto *layout = new QHBoxLayout(p);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    return p;
}
} // namespace

// Builds the controls once, with the optional panels hidden; date, unit and search mode get their
// starting values in showEvent. The order in which panels are added to the first row matters,
// because SetQelShowIncludeAllComboBox puts the keyword panel back by its position.
TQelQuickEdit::TQelQuickEdit(TDDMenuToolbar *toolbar, QWidget *parent) : QWidget(parent), m_toolbar(toolbar)
{
    setObjectName(QStringLiteral("QelQuickEdit"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    setAutoFillBackground(true);
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    m_firstRow = new QWidget(this);
    auto *row = new QHBoxLayout(m_firstRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    rows->addWidget(m_firstRow);

    m_arrowPanel = new TQelPanel(m_firstRow);
    m_arrowPanel->setObjectName(QStringLiteral("panelArrowButtons"));
    m_arrowPanel->setFixedWidth(44);
    const struct {
        const char *name;
        TButtonDirection direction;
        QColor colour;
        void (TQelQuickEdit::*action)();
    } arrows[] = {{"UpBt", arwUP, QColor(0, 0x80, 0x80), &TQelQuickEdit::MoveUp},
                  {"DownBt", arwDOWN, QColor(0, 0x80, 0x80), &TQelQuickEdit::MoveDown},
                  {"LeftBt", arwLEFT, QApplication::palette().color(QPalette::WindowText),
                   &TQelQuickEdit::CollapseFocused},
                  {"RightBt", arwRIGHT, QColor(0, 0x80, 0x80), &TQelQuickEdit::ExpandFocused}};
    for (const auto &a : arrows) {
        auto *b = new TArrowButton(m_arrowPanel);
        b->setObjectName(QString::fromLatin1(a.name));
        b->SetDirection(a.direction);
        b->SetButtonColor(a.colour);
        // The action is copied into the lambda because the arrows array is gone once the
        // constructor returns.
        b->OnClick = [this, action = a.action](QObject *) { (this->*action)(); };
        b->hide();
    }
    m_arrowPanel->hide();
    row->addWidget(m_arrowPanel);

    m_labelPanel = panel(m_firstRow, "panelLabel");
    m_label = new QLabel(TranslateText("Name:"), m_labelPanel);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_labelPanel->layout()->addWidget(m_label);
    row->addWidget(m_labelPanel);

    QWidget *editPanel = panel(m_firstRow, "panelEdit");
    m_name = new TQelEdit(editPanel);
    m_name->setObjectName(QStringLiteral("QelEdit1"));
    m_name->setMaxLength(250);
    m_name->installEventFilter(this);
    editPanel->layout()->addWidget(m_name);
    // The stretch factor lets the name box take the width that the fixed panels leave.
    row->addWidget(editPanel, 1);

    m_durationPanel = panel(m_firstRow, "panelDurationDate");
    m_durationPanel->setFixedWidth(172);
    m_duration = new TQelDWMSpinEdit(m_durationPanel);
    m_duration->setObjectName(QStringLiteral("DurationSpinEdit"));
    m_duration->Min = 1;
    m_duration->Max = 9999;
    m_duration->Decimals = 2;
    m_duration->Increment = 1;
    m_duration->SetValue(1);
    m_duration->installEventFilter(this);
    // The inner edit is a separate object with its own key events, so it needs the filter as well
    // as the spin edit around it.
    m_duration->NumeratorEdit()->installEventFilter(this);
    m_date = new TQelDateTimePicker(m_durationPanel);
    m_date->setObjectName(QStringLiteral("PlannedDatePicker"));
    m_date->QelKey = QStringLiteral("CONSTRAINT_DT");
    m_date->Kind = dtkDateTime;
    m_date->installEventFilter(this);
    m_durationPanel->layout()->addWidget(m_duration);
    m_durationPanel->layout()->addWidget(m_date);
    m_durationPanel->hide();
    row->addWidget(m_durationPanel);

    m_keywordPanel = panel(m_firstRow, "panelKeywordSearch");
    m_keywordPanel->setFixedWidth(240);
    m_keywordSearch = new TQelComboBox(m_keywordPanel);
    m_keywordSearch->setObjectName(QStringLiteral("cboKeywordSearch"));
    for (const char *mode : kSearchModes)
        m_keywordSearch->addItem(TranslateText(mode));
    m_keywordPanel->layout()->addWidget(m_keywordSearch);
    m_keywordPanel->hide();
    row->addWidget(m_keywordPanel);

    m_menuPanel = panel(m_firstRow, "panelMenuButton");
    m_menuPanel->setFixedWidth(56);
    m_menuButton = new TQelMenuButton(m_menuPanel);
    m_menuButton->setObjectName(QStringLiteral("QelMenuButton1"));
    m_typeMenu = new QMenu(this);
    m_typeMenu->setObjectName(QStringLiteral("PopupMenu1"));
    m_menuButton->SetDropDownMenu(m_typeMenu);
    m_menuPanel->layout()->addWidget(m_menuButton);
    row->addWidget(m_menuPanel);

    QWidget *okPanel = panel(m_firstRow, "panelOkButton");
    okPanel->setFixedWidth(80);
    m_ok = new QPushButton(TranslateText("OK"), okPanel);
    m_ok->setObjectName(QStringLiteral("RzButton1"));
    connect(m_ok, &QPushButton::clicked, this, &TQelQuickEdit::OkClick);
    okPanel->layout()->addWidget(m_ok);
    row->addWidget(okPanel);

    m_secondRow = panel(this, "panelTOP");
    m_secondRow->setFixedHeight(29);
    QWidget *includePanel = panel(m_secondRow, "panelIncludeAll");
    m_includeAll = new QComboBox(includePanel);
    m_includeAll->setObjectName(QStringLiteral("cboIncludeAll"));
    m_includeAll->addItem(TranslateText("Search all portfolios and projects"));
    m_includeAll->addItem(TranslateText("Search only projects selected in portfolio configuration dialog"));
    m_includeAll->setCurrentIndex(0);
    includePanel->layout()->addWidget(m_includeAll);
    m_secondRow->layout()->addWidget(includePanel);
    rows->addWidget(m_secondRow);
    m_secondRow->hide();
    // Belongs to no layout; resizeEvent places it.
    m_bottomBevel = new TBottomBevelLine(this);
    setFixedHeight(29);
}

// Keeps the bevel on the bottom two pixels and above the rows, which otherwise would cover it.
void TQelQuickEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_bottomBevel->setGeometry(0, height() - 2, width(), 2);
    m_bottomBevel->raise();
}

// The tree's handler is taken back first, as it captures this window; then the toolbar drops its
// pointer.
TQelQuickEdit::~TQelQuickEdit()
{
    DetachFromTreeList();
    if (m_toolbar)
        m_toolbar->ForgetQuickEditWindow(this);
}

// Gives the tree the handler it had before SetTreeList. A second call does nothing, because the
// tree pointer is cleared at the end.
void TQelQuickEdit::DetachFromTreeList()
{
    if (!m_treeList)
        return;
    m_treeList->OnChangeNode = std::move(m_chained);
    // The move alone need not leave the handler empty, and TreeListChangeNode tests it before
    // calling.
    m_chained = nullptr;
    if (!AppFormX.PlugInFocusMainForm)
        m_treeList->ResetOptions();
    m_treeList = nullptr;
}

TQelTreeList *TQelQuickEdit::TreeList() const
{
    return m_treeList;
}

// Moves the hook from the old tree to the new one; null just unhooks. Passing the same tree again
// leaves the hook alone, so the window's handler cannot end up chained to itself, but still
// prepares the bar for the focused node.
void TQelQuickEdit::SetTreeList(TQelTreeList *treeList)
{
    s_creating = false;
    if (treeList != m_treeList) {
        if (m_treeList)
            m_treeList->OnChangeNode = std::move(m_chained);
        m_treeList = treeList;
        m_chained = nullptr;
        if (treeList) {
            m_chained = treeList->OnChangeNode;
            // The tree's own catalogue wins; without one the catalogue set before stays in use.
            QelDDButtons = treeList->QelDDButtonComponent ? treeList->QelDDButtonComponent : QelDDButtons;
            treeList->OnChangeNode = [this](TCustomdxTreeList *s, TdxTreeListNode *o, TdxTreeListNode *n) {
                TreeListChangeNode(s, o, n);
            };
        }
    }
    if (treeList && treeList->FocusedNode())
        PrepareForNode(treeList->FocusedNode());
}

void TQelQuickEdit::SetQelCaption(const QString &caption)
{
    m_label->setText(caption);
    // The 8 extra pixels cover the panel's margins of 2 on both sides and leave 4 to spare.
    m_labelPanel->setFixedWidth(m_label->fontMetrics().horizontalAdvance(caption) + 8);
}

void TQelQuickEdit::SetQelShowMenuButton(bool show)
{
    m_menuPanel->setVisible(show);
}

void TQelQuickEdit::SetQelShowSearchComboBox(bool show)
{
    m_keywordPanel->setVisible(show);
    if (show)
        m_keywordPanel->raise();
}

// Adds or removes the second row and moves the keyword panel between the rows. With both rows
// fixed at 29 pixels the window grows from 29 to 58 and shrinks back by the same amount.
void TQelQuickEdit::SetQelShowIncludeAllComboBox(bool show)
{
    // A repeated call must not change the height twice. isVisibleTo also answers correctly while
    // the window itself is still hidden.
    if (show == m_secondRow->isVisibleTo(this))
        return;
    if (show) {
        // Adding the panel to this layout takes it out of the first row's layout.
        m_secondRow->layout()->addWidget(m_keywordPanel);
        setFixedHeight(height() + m_secondRow->height());
        m_secondRow->show();
        m_includeAll->raise();
    } else {
        setFixedHeight(height() - m_secondRow->height());
        m_secondRow->hide();
        // Position 4 is the panel's place from the constructor: after arrows, label, edit and
        // duration, before the menu button.
        static_cast<QHBoxLayout *>(m_firstRow->layout())->insertWidget(4, m_keywordPanel);
    }
}

// Counts the gaps between words, a run of blanks being one gap. Ten words have nine gaps and pass;
// eleven have ten and are over. Trimming keeps blanks at the ends from counting, and other white
// space inside the text separates nothing.
bool TQelQuickEdit::IsOverTenWords(const QString &text)
{
    if (text.isEmpty() || !text.contains(QLatin1Char(' ')))
        return false;
    QString rest = text.trimmed();
    int gaps = 0;
    for (int blank = int(rest.indexOf(QLatin1Char(' '))); blank >= 0;
         blank = int(rest.indexOf(QLatin1Char(' ')))) {
        int end = blank;
        while (end < rest.size() && rest[end] == QLatin1Char(' '))
            ++end;
        rest = rest.mid(end);
        ++gaps;
    }
    return gaps > 9;
}

// An item outside the list, such as -1 for no selection, gives an empty text.
QString TQelQuickEdit::SearchModeDigit(int item)
{
    return item >= 0 && item < 7 ? QString(QLatin1Char(kSearchDigits[item])) : QString();
}

// Puts the digit of the chosen mode before the text while the keyword panel is shown: mode 1 with
// "pump" gives "8pump". An empty text stays empty, so callers can still recognise it.
QString TQelQuickEdit::GetSearchText() const
{
    const QString text = m_name->text();
    if (text.isEmpty() || !m_keywordPanel->isVisibleTo(const_cast<TQelQuickEdit *>(this)))
        return text;
    return SearchModeDigit(m_keywordSearch->currentIndex()) + text;
}

// Units are compared without regard to case, and whatever is not the day letter counts as hours:
// 0.25 gives 15 minutes. Days use minutesPerDay, or 480 when it is blank: 1.5 days give 720, and 2
// days at "450" give 900.
int TQelQuickEdit::DurationMinutes(double duration, const QString &unitText, const QString &minutesPerDay)
{
    if (unitText.toLower() != TTimeLetter::Day.toLower())
        return int(std::lround(duration * 60));
    const QString perDay = minutesPerDay.trimmed();
    if (perDay.isEmpty())
        return int(std::lround(duration * 480));
    bool ok = false;
    const double minutes = perDay.toDouble(&ok);
    // The text is read with a decimal point whatever the locale, so "7,5" ends here too.
    // CreateNode's guard clears its flags when this exception passes through.
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(minutesPerDay));
    return int(std::lround(duration * minutes));
}

// Proposes the type to create below a parent type; 0 means no proposal, and PrepareForNode then
// takes the first entry of the menu.
int TQelQuickEdit::PreferredChildType(int parentType)
{
    switch (parentType) {
    case 1:
        return 2;
    case 2:
        return 3;
    case 35:
        return 38;
    case 58:
    case 60:
        return 3;
    default:
        return 0;
    }
}

// Resets duration, date, unit and search mode on showing. If the parent has no width yet, the
// window hides itself again and releases the Quick Create button, so that the button does not stay
// down without a window.
void TQelQuickEdit::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (parentWidget() && parentWidget()->width() > 0) {
        m_allowDurationChange = true;
        m_date->SetDate(nowValue());
        m_duration->SetValue(1);
        m_typeChosen = true;
        if (m_treeList) {
            m_treeList->SetOptions((m_treeList->Options() | aoRowSelect) &
                                   ~TdxTreeListOptions(aoMultiSelect));
        }
        FocusNameBox();
        if (m_treeList)
            m_treeList->ResetOptions();
    } else if (parentWidget()) {
        hide();
        if (m_toolbar && m_toolbar->GetMenuButton(mbQuickCreate))
            m_toolbar->GetMenuButton(mbQuickCreate)->SetDown(false);
    }
    m_duration->UnitEditEnterEnabled = false;
    // Days are the default unit, also when there is no toolbar to ask.
    const bool days = !m_toolbar || m_toolbar->QuickCreateDefaultUnitsAreDays;
    m_duration->SetNumeratorUnit(days ? TTimeLetter::Day : TTimeLetter::Hour);
    m_date->SetShowClearButton(false);
    m_keywordSearch->setCurrentIndex(1);
}

// Clearing m_typeChosen keeps Enter from creating a node until SelectType picks a type again.
void TQelQuickEdit::ClearTypeMenu()
{
    m_typeMenu->clear();
    m_menuButton->setIcon(QIcon());
    m_typeChosen = false;
}

// Fits the bar to the node that would become the parent: collects the allowed types, selects one,
// enables or disables the input, then applies the security check and takes over a planned date. A
// null node stands for no parent, with type 0 and level -1. A node without data leaves the menu
// empty and the input as it was.
void TQelQuickEdit::PrepareForNode(TdxTreeListNode *node)
{
    ClearTypeMenu();
    if (node) {
        TQelNodeData *data = GetNodeData(node);
        if (!data)
            return;
        m_parentType = data->ElementType;
        s_level = node->Level();
    } else {
        m_parentType = 0;
        s_level = -1;
    }
    // Without the menu button there is no type to choose, so the input is simply enabled; this
    // return also skips the security check and the date below.
    if (!m_menuPanel->isVisibleTo(this)) {
        SetInputEnabled(true);
        return;
    }
    if (m_treeList && !(m_treeList->Options() & aoEditing))
        m_treeList->SetOptions(m_treeList->Options() | aoEditing);
    if (QelDDButtons && m_treeList) {
        const TQelDragDropButtons &entries = QelDDButtons->QelDragDropButtons();
        for (int i = 0; i < entries.Count(); ++i) {
            const TQelDragDropButton *entry = entries.GetItem(i);
            const quint16 type = quint16(entry->DragDropRules().ElementType());
            // Uses the tree's own check for toolbar drops, so the menu offers what could also be
            // dragged onto this node, except hidden entries.
            if (entry->Hidden() ||
                !m_treeList->CanDropFromToolbar(node, quint16(m_parentType), type, s_level))
                continue;
            QAction *item = m_typeMenu->addAction(TranslateText(entry->Text().toUtf8().constData()));
            // SelectType reads the type and the image index back from the action.
            item->setData(int(type));
            item->setProperty("ImageIndex", entry->ImageIndex());
            const int index = int(m_typeMenu->actions().size()) - 1;
            // The index stays valid for as long as the action lives, since entries are appended
            // and go together in ClearTypeMenu.
            connect(item, &QAction::triggered, this, [this, index] {
                SelectType(index);
                ShowDurationPanel(m_chosenType);
                SetInputEnabled(true);
                FocusNameBox();
            });
        }
    }
    const QList<QAction *> items = m_typeMenu->actions();
    if (items.isEmpty()) {
        m_chosenIndex = -1;
        SetInputEnabled(false);
    } else {
        // The type used last goes before the parent's proposal. For a parent of type 1 and no
        // earlier choice, 2 is wanted; if the menu lacks the wanted type, index stays 0 and the
        // first entry is taken.
        const int wanted = m_toolbar && m_toolbar->LastQuickCreateType != 0
                               ? m_toolbar->LastQuickCreateType
                               : PreferredChildType(m_parentType);
        int index = 0;
        for (int i = 0; wanted != 0 && i < int(items.size()); ++i)
            if (items[i]->data().toInt() == wanted) {
                index = i;
                break;
            }
        // The order matters: SelectType sets m_chosenType for ShowDurationPanel, and the name box
        // must be enabled before ShowDurationPanel tries to focus it.
        SelectType(index);
        SetInputEnabled(true);
        ShowDurationPanel(m_chosenType);
    }
    if (m_name->hasFocus())
        FocusNameBox();
    if (m_treeList && m_treeList->FocusedNode()) {
        TQelNodeData *data = GetNodeData(m_treeList->FocusedNode());
        if ((data && data->Security) || m_treeList->QelBroker() == TQelEnumBroker(176)) {
            // Without a handler the answer stays yes.
            bool allow = true;
            if (m_treeList->QuickEditSecurityCheck)
                m_treeList->QuickEditSecurityCheck(allow);
            if (!allow) {
                SetInputEnabled(false);
                // Enter in the name, duration and date boxes then creates nothing.
                m_typeChosen = false;
            }
        }
    }
    // In this one tree the date starts from the focused node's estimated start. The column is
    // looked up by name because the cell texts are read by position.
    if (m_treeList && m_treeList->objectName() == QLatin1String("WbsTree") && m_treeList->FocusedNode()) {
        try {
            for (int c = 0; c < m_treeList->ColumnCount(); ++c)
                if (m_treeList->Columns(c)->Name() == QLatin1String("colEstimatedStart")) {
                    const QString text = m_treeList->FocusedNode()->Strings(c);
                    if (!text.isEmpty())
                        m_date->SetDate(Kx7ToDate(text));
                }
        } catch (...) {
            // An unreadable text leaves the date already shown; the current time steps in just for
            // an empty picker.
            if (m_date->text().isEmpty())
                m_date->SetDate(nowValue());
        }
    }
}

// Makes one menu entry the type to create and fills the name box with its caption, less the
// shortcut marks. An index outside the menu changes nothing.
void TQelQuickEdit::SelectType(int menuIndex)
{
    const QList<QAction *> items = m_typeMenu->actions();
    if (menuIndex < 0 || menuIndex >= int(items.size()))
        return;
    QAction *item = items[menuIndex];
    m_chosenIndex = menuIndex;
    m_chosenType = item->data().toInt();
    m_name->setText(item->text().remove(QLatin1Char('&')));
    m_typeChosen = true;
    const int image = item->property("ImageIndex").toInt();
    if (QelDDButtons && QelDDButtons->ImageList && QelDDButtons->ImageList->IsValidIndex(image)) {
        const TImageList *list = QelDDButtons->ImageList;
        QPixmap glyph(list->Size());
        // A new pixmap holds undefined pixels, so it gets a full background before the image is
        // drawn on it.
        glyph.fill(QColor(0xFF, 0x00, 0xFF));
        QPainter p(&glyph);
        list->Draw(p, 0, 0, image);
        // Painting must end before the pixmap is copied into the icon.
        p.end();
        m_menuButton->setIcon(QIcon(glyph));
    }
    // PrepareForNode's automatic choice is remembered here too, so the next node starts from this
    // type if it allows it.
    if (m_toolbar)
        m_toolbar->LastQuickCreateType = m_chosenType;
}

// Goes round the menu: with three entries, index 2 is followed by 0. Without a selected entry it
// does nothing.
void TQelQuickEdit::NextType()
{
    if (m_chosenIndex < 0)
        return;
    const int count = int(m_typeMenu->actions().size());
    if (count == 0)
        return;
    SelectType((m_chosenIndex + 1) % count);
}

// Shows duration and date for the listed types while ShowDurPanelForTask is set. Type 38 restarts
// at 0.25, types 59 and 247 at 0, and type 3 keeps its value but at least 1.
void TQelQuickEdit::ShowDurationPanel(int elementType)
{
    const bool scheduling = elementType == 3 || elementType == 38 || elementType == 59 || elementType == 247;
    if (scheduling && ShowDurPanelForTask) {
        m_durationPanel->show();
        if (elementType == 38) {
            m_duration->Min = 0.25;
            m_duration->SetValue(0.25);
        } else if (elementType == 59 || elementType == 247) {
            m_duration->Min = 0;
            m_duration->SetValue(0);
        } else {
            m_duration->Min = 1;
            if (m_duration->Value() == 0)
                m_duration->SetValue(1);
            else
                m_duration->SetValue(std::max(1.0, m_duration->Value()));
        }
    } else {
        m_durationPanel->hide();
    }
    FocusNameBox();
}

// Switches name, duration, date, OK and type button together and colours the boxes to match.
// Disabling also empties the name and hands the focus to the tree, so that the keyboard keeps
// working there.
void TQelQuickEdit::SetInputEnabled(bool enabled)
{
    for (QWidget *w :
         {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_duration), static_cast<QWidget *>(m_date),
          static_cast<QWidget *>(m_ok), static_cast<QWidget *>(m_menuButton)})
        w->setEnabled(enabled);
    const QColor background = enabled ? QColor(Qt::white) : QApplication::palette().color(QPalette::Button);
    for (QWidget *w : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_duration),
                       static_cast<QWidget *>(m_date)}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, background);
        w->setPalette(pal);
    }
    if (!enabled) {
        m_name->clear();
        // The focus moves just when the tree can take it, in a visible window and enabled.
        if (m_treeList && m_treeList->window()->isVisible() && m_treeList->isEnabled())
            m_treeList->setFocus();
    }
}

// Selects the whole name, so the next typed character replaces the proposed caption. The selection
// is made even if the box cannot take the focus now.
void TQelQuickEdit::FocusNameBox()
{
    if (m_name->isEnabled() && m_name->isVisible())
        m_name->setFocus();
    m_name->selectAll();
}

void TQelQuickEdit::TreeListChangeNode(TCustomdxTreeList *sender, TdxTreeListNode *oldNode,
                                       TdxTreeListNode *node)
{
    // The tree's earlier handler runs first and in every case, also while this window is disabled
    // or creating a node.
    if (m_chained)
        m_chained(sender, oldNode, node);
    // CreateNode prepares the bar itself once the insert is done.
    if (!isEnabled() || s_creating)
        return;
    if (QelDDButtons && node && GetNodeData(node)) {
        PrepareForNode(node);
        if (m_treeList)
            m_treeList->ResetOptions();
    } else {
        ClearTypeMenu();
    }
}

// Inserts a node with the chosen type and the typed name below the focused node, then returns the
// focus to that parent so that further children can follow. Without a tree it does nothing.
void TQelQuickEdit::CreateNode()
{
    if (!m_treeList)
        return;
    TQelTreeList *tree = m_treeList;
    // Both flags end with the creation, whichever way it ends.
    const auto flags = qScopeGuard([tree] {
        tree->QuickCreateValues.InProgress = false;
        s_creating = false;
    });
    tree->QuickCreateValues.InProgress = true;
    tree->SetOptions((tree->Options() | aoRowSelect) & ~TdxTreeListOptions(aoMultiSelect));
    TdxTreeListNode *parent = tree->FocusedNode();
    // From here on TreeListChangeNode ignores focus changes.
    s_creating = true;
    tree->QuickCreateValues.PlannedDate = m_date->Date();
    const TQelNodeData *parentData = parent ? GetNodeData(parent) : nullptr;
    // The duration is read even while its panel is hidden. Working minutes come from the parent;
    // without one DurationMinutes falls back to 480 a day.
    tree->QuickCreateValues.DurationMinutes =
        DurationMinutes(m_duration->Value(), m_duration->NumeratorLetter(),
                        parentData ? parentData->MinutesPerDay : QString());
    // The id must be read before the insert, while the parent pointer is still good.
    QString parentUid;
    GetNodeUid(parent, parentUid);
    TdxTreeListNode *newNode =
        tree->InsertNewNode(parent, Variant(m_name->text()), Variant(m_chosenType), false, nullptr);
    // The insert may have reloaded the tree: the parent is looked up again by its element id.
    parent = parentUid.isEmpty() ? nullptr : nodeByUid(*tree, parentUid);
    if (parent) {
        tree->SetFocusedNode(parent);
        parent->Expand(false);
    }
    // Focus changes were ignored during the insert, so the bar is prepared here if the focus ended
    // up elsewhere. With the parent still focused the menu already fits.
    if (tree->FocusedNode() != parent)
        PrepareForNode(tree->FocusedNode());
    // Cleared before the guard runs, so that node changes from the calls below are handled
    // normally.
    s_creating = false;
    tree->ResetOptions();
    tree->SetOptions((tree->Options() | aoRowSelect) & ~TdxTreeListOptions(aoMultiSelect));
    FocusNameBox();
    // Scrolls to the last child of the focused node.
    if (TdxTreeListNode *focused = tree->FocusedNode(); focused && focused->Count() > 0)
        tree->MakeNodeVisible(focused->Items(focused->Count() - 1));
    if (OnAfterNodeCreate)
        OnAfterNodeCreate(newNode);
}

// With an override handler the click goes to that handler and no node is created. The limit on
// words applies just to this case: eleven words or more show the server's message and return to
// the name box.
void TQelQuickEdit::OkClick()
{
    if (OnOverrideOkBtnClick) {
        if (IsOverTenWords(m_name->text())) {
            ShowServerError(servercodes::SearchTooManyWords);
            m_name->setFocus();
            return;
        }
        OnOverrideOkBtnClick(m_ok);
        return;
    }
    CreateNode();
}

// Moves the tree's focus one row up and stays put on the first row. The change reaches
// PrepareForNode through the tree's event before the lines below run.
void TQelQuickEdit::MoveUp()
{
    if (!m_treeList)
        return;
    m_treeList->SetOptions(m_treeList->Options() | aoRowSelect);
    const int index = m_treeList->FocusedAbsoluteIndex();
    if (index > 0)
        m_treeList->SetFocusedAbsoluteIndex(index - 1);
    // No type fits the new node, so the caption proposed for the old one must not stay.
    if (!m_typeChosen)
        m_name->clear();
    // Tells eventFilter to select the name again when the arrow key is released.
    m_arrowMoved = true;
    FocusNameBox();
}

void TQelQuickEdit::MoveDown()
{
    if (!m_treeList)
        return;
    m_treeList->SetOptions(m_treeList->Options() | aoRowSelect);
    m_treeList->SetFocusedAbsoluteIndex(m_treeList->FocusedAbsoluteIndex() + 1);
    if (!m_typeChosen)
        m_name->clear();
    m_arrowMoved = true;
    FocusNameBox();
}

void TQelQuickEdit::CollapseFocused()
{
    if (m_treeList && m_treeList->FocusedNode())
        m_treeList->FocusedNode()->Collapse(false);
    FocusNameBox();
}

void TQelQuickEdit::ExpandFocused()
{
    if (m_treeList && m_treeList->FocusedNode())
        m_treeList->FocusedNode()->Expand(false);
    FocusNameBox();
}

// Clicks the toolbar's button as the user would, and reports the closing if the button is up
// afterwards.
void TQelQuickEdit::toggleQuickCreate()
{
    TQelBarMenuButton *button = m_toolbar ? m_toolbar->GetMenuButton(mbQuickCreate) : nullptr;
    if (!button)
        return;
    button->click();
    if (!button->Down()) {
        // The handler is called through a copy, so it may replace OnCloseEditor while it runs.
        TNotifyEvent closed = OnCloseEditor;
        if (closed)
            closed(this);
    }
}

void TQelQuickEdit::closeFromKey()
{
    // The window goes as its own toolbar button would take it away, once this key has been handled.
    TQelBarMenuButton *button =
        m_toolbar ? m_toolbar->GetMenuButton(SearchMode ? mbFind : mbQuickCreate) : nullptr;
    // The click is sent just while the button is down, so Escape closes and does not open.
    if (button && button->Down())
        button->click();
}

// Handles the name box's keys; true means the key is used up and the box does not see it. Up,
// Down, PageUp and PageDown act on the tree, while unlisted keys go on to the box for typing.
bool TQelQuickEdit::nameKey(QKeyEvent *key)
{
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    TdxTreeListNode *focused = m_treeList ? m_treeList->FocusedNode() : nullptr;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_treeList) {
            // A search needs no element type, whereas creating a node needs a chosen one. Enter is
            // used up even when neither happens.
            if (OnOverrideOkBtnClick)
                OkClick();
            else if (m_typeChosen)
                CreateNode();
        }
        return true;
    case Qt::Key_Up:
        MoveUp();
        return true;
    case Qt::Key_Down:
        MoveDown();
        return true;
    case Qt::Key_PageUp:
        CollapseFocused();
        return true;
    case Qt::Key_PageDown:
        ExpandFocused();
        return true;
    case Qt::Key_Left:
        // Without Ctrl the key moves the text cursor. With it, an open node with children is
        // collapsed, and otherwise the focus moves one row up.
        if (!ctrl)
            return false;
        if (focused && focused->Expanded() && focused->Count() > 0)
            CollapseFocused();
        else
            MoveUp();
        return true;
    case Qt::Key_Right:
        if (!ctrl)
            return false;
        // The counterpart of Ctrl+Left: an open node or one without children passes the focus
        // down, a closed one with children is expanded.
        if (focused && (focused->Expanded() || focused->Count() == 0))
            MoveDown();
        else
            ExpandFocused();
        return true;
    case Qt::Key_F2:
        if (m_treeList) {
            m_treeList->setFocus();
            // Cell editing needs the editing option, and row selection is switched off for it.
            m_treeList->SetOptions((m_treeList->Options() | aoEditing) & ~TdxTreeListOptions(aoRowSelect));
            m_treeList->SetFocusedColumn(0);
            // Lets events still pending from the focus and column change run before the editor
            // opens.
            QCoreApplication::processEvents();
            m_treeList->ShowEditor();
        }
        return true;
    case Qt::Key_F4:
        toggleQuickCreate();
        return true;
    case Qt::Key_Escape:
        closeFromKey();
        return true;
    case Qt::Key_F8:
        NextType();
        return true;
    default:
        return false;
    }
}

// Sees the keys of the name, duration and date boxes first; returning true keeps a key from the
// box. The name box hands its presses to nameKey, while the other two give up just Enter and Ctrl
// with an arrow.
bool TQelQuickEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == m_name)
            return nameKey(key);
        const bool enter = IsReturnOrEnter(key->key());
        const bool durationPart = watched == m_duration || watched == m_duration->NumeratorEdit();
        if (durationPart || watched == m_date) {
            m_allowDurationChange = true;
            if (enter) {
                if (m_treeList && m_typeChosen)
                    CreateNode();
                return true;
            }
            const int k = key->key();
            const bool arrow =
                k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Left || k == Qt::Key_Right;
            if (arrow && (key->modifiers() & Qt::ControlModifier)) {
                // The tree moves as from the name box; the key changes no duration.
                nameKey(key);
                auto *back = static_cast<QWidget *>(watched);
                // nameKey left the focus in the name box, so it is returned to the box where the
                // key was pressed.
                back->setFocus();
                if (durationPart)
                    m_duration->selectAll();
                return true;
            }
        }
    }
    if (event->type() == QEvent::KeyRelease && watched == m_duration) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        if (IsReturnOrEnter(k))
            FocusNameBox();
    }
    // The name is selected again on release, after the key that moved the tree or changed the type
    // is done. Up and Down count if MoveUp or MoveDown has run since the last time; F8 and Ctrl
    // with Left or Right count regardless.
    if (event->type() == QEvent::KeyRelease && watched == m_name) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        if (((k == Qt::Key_Up || k == Qt::Key_Down) && m_arrowMoved) || k == Qt::Key_F8 ||
            ((k == Qt::Key_Left || k == Qt::Key_Right) &&
             (static_cast<QKeyEvent *>(event)->modifiers() & Qt::ControlModifier))) {
            m_arrowMoved = false;
            FocusNameBox();
        }
    }
    return QWidget::eventFilter(watched, event);
}
