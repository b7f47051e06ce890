// TQelQuickEdit: the strip window the drag-and-drop toolbar docks under itself above a tree list. In
// create mode it creates elements of a chosen type under the focused node; in search mode it hands
// the typed phrase, prefixed with a search-mode digit, to the page's search handler.
#pragma once

#include "platform/controls/NotifyEvent.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QMenu;
class QPushButton;
class QComboBox;
class TQelEdit;
class TQelDWMSpinEdit;
class TQelDateTimePicker;
class TQelComboBox;
class TQelMenuButton;
class TQelPanel;
class TArrowButton;
class TCustomdxTreeList;
class TDDMenuToolbar;
class TdxTreeListNode;
class TQelDDButtons;
class TQelTreeList;

class TQelQuickEdit : public QWidget
{
    Q_OBJECT
public:
    // The owning toolbar, when the owner is one; the window sits in parent.
    TQelQuickEdit(TDDMenuToolbar *toolbar, QWidget *parent = nullptr);
    ~TQelQuickEdit() override;

    TQelDDButtons *QelDDButtons = nullptr;
    TQelTreeList *TreeList() const;
    void SetTreeList(TQelTreeList *treeList);
    // Gives the tree list its chained node-change handler back and forgets it.
    void DetachFromTreeList();
    void SetQelCaption(const QString &caption);
    void SetQelShowMenuButton(bool show);
    void SetQelShowSearchComboBox(bool show);
    void SetQelShowIncludeAllComboBox(bool show);
    bool SearchMode = false;
    bool ShowDurPanelForTask = true;
    TNotifyEvent OnOverrideOkBtnClick;
    std::function<void(TdxTreeListNode *newNode)> OnAfterNodeCreate; // the tree list's TOnAfterNodeInsert
    TNotifyEvent OnCloseEditor;

    // ---- operations
    QString GetSearchText() const;
    void TreeListChangeNode(TCustomdxTreeList *sender, TdxTreeListNode *oldNode, TdxTreeListNode *node);
    void PrepareForNode(TdxTreeListNode *node);
    void ClearTypeMenu();
    void SelectType(int menuIndex);
    void NextType();
    void ShowDurationPanel(int elementType);
    void SetInputEnabled(bool enabled);
    void CreateNode();
    void OkClick();
    void FocusNameBox();
    void MoveUp();
    void MoveDown();
    void CollapseFocused();
    void ExpandFocused();

    // ---- rules
    // True for eleven or more blank-separated words.
    static bool IsOverTenWords(const QString &text);
    // The digit of a search mode item; empty outside the table.
    static QString SearchModeDigit(int item);
    // Minutes of a duration in the unit: days count the parent's minutes per day (480 when empty);
    // minutes per day that are no number raise EConvertError.
    static int DurationMinutes(double duration, const QString &unitText, const QString &minutesPerDay);
    // The preferred child type under a parent type; 0 for the first entry.
    static int PreferredChildType(int parentType);

    // ---- parts
    TQelEdit *NameBox() const { return m_name; }
    TQelDWMSpinEdit *DurationSpinEdit() const { return m_duration; }
    TQelDateTimePicker *PlannedDatePicker() const { return m_date; }
    TQelComboBox *KeywordSearch() const { return m_keywordSearch; }
    QComboBox *IncludeAll() const { return m_includeAll; }
    QMenu *TypeMenu() const { return m_typeMenu; }
    TQelMenuButton *TypeMenuButton() const { return m_menuButton; }
    QPushButton *OkButton() const { return m_ok; }
    QWidget *DurationPanel() const { return m_durationPanel; }
    QWidget *KeywordPanel() const { return m_keywordPanel; }
    QWidget *SecondRow() const { return m_secondRow; }
    QWidget *BottomBevel() const { return m_bottomBevel; }
    bool TypeChosen() const { return m_typeChosen; }
    int ChosenIndex() const { return m_chosenIndex; }
    int ChosenType() const { return m_chosenType; }
    static bool Creating() { return s_creating; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool nameKey(QKeyEvent *key);
    void toggleQuickCreate();
    // Escape in the name box: the window closes through the toolbar button that opened it.
    void closeFromKey();

    QPointer<TDDMenuToolbar> m_toolbar;
    QPointer<TQelTreeList> m_treeList;
    std::function<void(TCustomdxTreeList *, TdxTreeListNode *, TdxTreeListNode *)> m_chained;
    int m_parentType = 0;
    int m_chosenIndex = -1;
    int m_chosenType = 0;
    bool m_typeChosen = false;
    bool m_arrowMoved = false;
    bool m_allowDurationChange = true;
    static int s_level;
    static bool s_creating;

    QWidget *m_firstRow = nullptr;
    TQelPanel *m_arrowPanel = nullptr;
    QLabel *m_label = nullptr;
    QWidget *m_labelPanel = nullptr;
    TQelEdit *m_name = nullptr;
    QWidget *m_durationPanel = nullptr;
    TQelDWMSpinEdit *m_duration = nullptr;
    TQelDateTimePicker *m_date = nullptr;
    QWidget *m_keywordPanel = nullptr;
    TQelComboBox *m_keywordSearch = nullptr;
    QWidget *m_menuPanel = nullptr;
    TQelMenuButton *m_menuButton = nullptr;
    QMenu *m_typeMenu = nullptr;
    QPushButton *m_ok = nullptr;
    QWidget *m_secondRow = nullptr;
    QComboBox *m_includeAll = nullptr;
    QWidget *m_bottomBevel = nullptr;
};
