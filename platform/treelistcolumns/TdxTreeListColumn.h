// A column of a tree list, and the in-place editor framework its typed descendants plug into.
#pragma once

#include "platform/treelistbase/TdxTreeListTypes.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QWidget;
class QLineEdit;
class QPainter;
class QRect;
class TCustomdxTreeList;
class TdxTreeListColumn;

// The in-place editor of a cell. The control shows it over the cell, reads its text when posting
// and frees it when editing ends. Descendants wrap their own widget.
class TdxInplaceEdit
{
public:
    virtual ~TdxInplaceEdit() = default;
    virtual QWidget *Widget() = 0;
    virtual QString Text() const = 0;
    virtual void SetText(const QString &text) = 0;
    // Maximum length in UTF-8 bytes; 0 means none.
    virtual void SetMaxLength(int bytes) = 0;
    virtual void SelectAll() = 0;
    // Nothing selected, the cursor after the last character (a line or plain text editor, or one
    // with a line editor inside).
    virtual void MoveCursorToEnd();
    // A key typed on the list that opened the editor: the whole text is replaced through the
    // editor's own key handling, as if the key had been typed into it. Never a load of the text.
    virtual void TypeKey(int key, Qt::KeyboardModifiers modifiers, const QString &text);
    // False keeps the editor open (an unconvertible value, for instance).
    virtual bool ValidateEdit() { return true; }
    // A date editor: ValidateEdit is the check its date must pass.
    virtual bool IsDateEditor() const { return false; }
    // Presses the editor's button (its picker or drop-down opens); false for an editor without one.
    virtual bool PressButton() { return false; }
};

// Plain text editor whose length limit counts UTF-8 bytes.
class TdxInplaceTextEdit : public TdxInplaceEdit
{
public:
    explicit TdxInplaceTextEdit(QWidget *parent);
    ~TdxInplaceTextEdit() override;
    QWidget *Widget() override;
    QString Text() const override;
    void SetText(const QString &text) override;
    void SetMaxLength(int bytes) override;
    void SelectAll() override;
    int MaxLength() const { return m_maxBytes; }

private:
    std::unique_ptr<QLineEdit> m_edit;
    int m_maxBytes = 0;
};

class TdxTreeListColumn : public QObject
{
    Q_OBJECT
public:
    explicit TdxTreeListColumn(TCustomdxTreeList *owner);
    ~TdxTreeListColumn() override;

    TCustomdxTreeList *TreeList() const { return m_owner; }
    // Stable id under which nodes keep this column's texts; never reused within a tree list.
    int Id() const { return m_id; }
    int Index() const; // position in the column list
    void SetIndex(int index);
    QString Name() const { return objectName(); }
    // The most derived class that declares Q_OBJECT: typed columns compared by name declare it.
    QString ClassName() const { return QString::fromLatin1(metaObject()->className()); }
    void SetName(const QString &name) { setObjectName(name); }

    QString Caption;
    int MinWidth = 4;
    int RowIndex = 0;
    int StoredRowIndex = 0;
    int ColIndex = 0;
    bool ReadOnly = false;
    bool DisableCaption = false;
    bool DisableCustomizing = false;
    bool DisableDragging = false;
    bool DisableEditor = false;
    bool DisableGrouping = false;
    bool Sizing = true;
    QColor Color;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment HeaderAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QFont Font;
    bool ParentFont = true;

    // Added properties of this system.
    int QelBandIndex = 0;
    int EditLimit = 50;
    bool NoSorting = false;
    bool ColorOnReadOnly = false;
    QString Hint;
    bool AlwaysShowHint = false;
    bool QelShowWebToolTip = false;
    bool HintInSummary = false;
    bool BoldBestFit = false;
    bool CombinSort = false;
    int SortIntMaxLength = 5;
    colCalculation calculationType = ccNone;
    bool Graphable = true;
    bool HideInGraphSeries = false;
    bool HideInGraphCategories = false;
    quint8 FilterState = 1;
    int HomeBandIndex = -1;
    bool NumericSort = false;  // the numeric-sort flag of the typed numeric and date columns
    int PendingSortOrder = -1; // the sort position a layout file gave, -1 when unsorted
    // Made at run time from a customize group: stored in layouts and found again by its key (name).
    bool DynamicColumn = false;
    // Supplies a cell's sort value in place of every built-in rule; Value starts as the cell text.
    using TQeldxTLGetNodeVariantSort = std::function<void(
        TCustomdxTreeList *Sender, TdxTreeListColumn *AColumn, TdxTreeListNode *ANode, QString &Value)>;
    TQeldxTLGetNodeVariantSort OnQelGetNodeVariantSort;
    // The column's own cell-drawing event, raised by DoCustomDrawCell.
    std::function<void(TdxTreeListColumn *Sender, QPainter &, const QRect &, TdxTreeListNode *, bool selected,
                       bool focused, QString &text, QColor &colour, QFont &font, QColor &fontColour,
                       Qt::Alignment &alignment, bool &done)>
        OnCustomDrawCell;
    // The header's picture when the tree list gives no header image for the column.
    QIcon HeaderGlyph;
    // Paints the column's header in place of the platform; done true keeps the platform's away.
    std::function<void(TdxTreeListColumn *Sender, QPainter &, const QRect &, const QString &caption,
                       bool &done)>
        OnCustomDrawColumnHeader;

    int Width() const { return m_width; }
    void SetWidth(int width);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    int BandIndex() const { return m_bandIndex; }
    void SetBandIndex(int band);
    TdxTreeListColumnSort Sorted() const { return m_sorted; }
    void SetSorted(TdxTreeListColumnSort sorted);
    bool DisableFilter() const { return m_disableFilter; }
    void SetDisableFilter(bool value);
    int HeaderImageIndex() const { return m_headerImageIndex; }
    void SetHeaderImageIndex(int value);
    TSortType SortType() const { return m_sortType; }
    void SetSortType(TSortType value);

    // Copies the platform's settings and DisableFilter; the other added properties stay.
    virtual void Assign(const TdxTreeListColumn &source);
    // Text shown for a stored value.
    virtual void GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const;
    // Tool-tip text of a value; the base gives the text back.
    virtual void GetHintText(const QString &value, QString &text) const;
    virtual std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent);
    // Whether the key presses the button of this column's editor, from the rows or in the editor.
    virtual bool IsButtonKey(int, Qt::KeyboardModifiers) const { return false; }
    // Whether a drop-down stands behind the cell, which F4 and Alt+Down open from the rows too.
    virtual bool HasDropDown() const { return false; }
    // The column's step while a cell is painted, on its display text: the base raises OnCustomDrawCell.
    // colour is the cell background, fontColour the text colour; done stops the painting.
    virtual void DoCustomDrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node, bool selected,
                                  bool focused, QString &text, QColor &colour, QFont &font,
                                  QColor &fontColour, Qt::Alignment &alignment, bool &done);
    // Converts the editor's text before it is stored.
    virtual QString EditTextToValue(const QString &text) const { return text; }
    void ApplyBestFit();

protected:
    void Changed();

private:
    friend class TCustomdxTreeList;
    friend class TCustomdxTreeListControl;
    TCustomdxTreeList *m_owner;
    int m_id;
    int m_width = 100;
    bool m_visible = true;
    int m_bandIndex = 0;
    TdxTreeListColumnSort m_sorted = csNone;
    bool m_disableFilter = true;
    int m_headerImageIndex = -1;
    TSortType m_sortType = Regular;
};
