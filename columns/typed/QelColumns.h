// The typed columns of the framework's tree lists: the key and rights set every column carries,
// the secured-column and custom-draw interfaces through which hosts talk to any column, the base
// column class QelTreelistColumn with its host hooks, and its text in-place editor whose limit
// counts UTF-8 bytes.
#pragma once

#include "columns/typed/QelColumnValues.h"
#include "core/QelSecurity.h"
#include "platform/base/Variant.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"
#include "ui/controls/QelControlsUnit.h"

#include <QColor>
#include <QFont>
#include <QPlainTextEdit>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QKeyEvent;
class TCustomdxTreeList;
class TdxTreeListNode;
class QelTreelistColumn;

// What a host asks of any typed column without knowing its class: its server key, security id,
// rights bytes (bit numbers of their rights words) and length limit. Found with dynamic_cast; the
// column belongs to its tree list, never to the caller.
class IQelSecuredColumn
{
public:
    virtual ~IQelSecuredColumn() = default;
    virtual QString GetQelKey() const = 0;
    virtual int GetSecurID() const = 0;
    virtual void SetQelIsDefaultCol(bool Value) = 0;
    virtual quint8 GetSecureReadByte1() const = 0;
    virtual quint8 GetSecureReadByte2() const = 0;
    virtual quint8 GetSecureWriteByte3() const = 0;
    virtual quint8 GetSecureWriteByte4() const = 0;
    virtual quint8 GetSecureReadByte5() const = 0;
    virtual quint8 GetSecureWriteByte6() const = 0;
    virtual quint8 GetSecureWriteByte7() const = 0;
    virtual quint8 GetSecureWriteByte8() const = 0;
    virtual quint8 GetSecureReadByte20() const = 0;
    virtual quint8 GetSecureWriteByte21() const = 0;
    virtual quint8 GetExtraSecureByte1() const = 0;
    virtual quint8 GetExtraSecureByte2() const = 0;
    virtual int GetMaxChar() const = 0;
};

// The display rules of a column applied to a text the caller already converted (CSV export,
// report links). May change text, colour, font (with its colour, AFontColor) and alignment; ADone
// asks the caller to stop.
class IQelColumnCustomDraw
{
public:
    virtual ~IQelColumnCustomDraw() = default;
    virtual void CustomDrawCell(QPainter *ACanvas, const QRect &ARect, TdxTreeListNode *ANode,
                                TdxTreeListColumn *AColumn, QString &AText, QColor &AColor, QFont &AFont,
                                QColor &AFontColor, Qt::Alignment &AAlignment, bool &ADone) = 0;
};

// The key and rights set that every column of the family carries, with its copy rule, the
// secured-column interface over it and the column's value rules (plain texts unless the class has
// its own). The rights bytes reuse the controls' eight bytes.
class TQelColumnKeyRights : public TQelSecureBytes8, public IQelSecuredColumn, public IQelColumnValues
{
public:
    explicit TQelColumnKeyRights(TdxTreeListColumn *self) : m_self(self) {}

    QString QelKey;
    int MaxChar = 0;
    int SecurID = 0;
    TSecureByte20Op SecureReadByte20 = soB20_NONE;
    TSecureByte21Op SecureWriteByte21 = soB21_NONE;
    quint8 ExtraSecureByte1 = 20; // tested as a bit of the custom-field levels word
    quint8 ExtraSecureByte2 = 20;
    QString QelFormulaName;
    // The column shows an attribute, or a custom field, of the rows (a column added from a
    // customize group).
    bool QelAttributeColumn = false;
    bool QelCustomFieldColumn = false;
    // Design state of the column: only then does a new default column clear the others.
    bool Designing = false;

    bool QelIsDefaultCol() const { return m_qelIsDefaultCol; }

    // What the column's registered class says (a descendant of one may show otherwise).
    bool CsvTextsByStoredText() const override;

    // Copies QelKey, QelIsDefaultCol, SecurID, the eight bytes 1 to 8, the two extra bytes and
    // MaxChar when source is a QelTreelistColumn or derives from it; nothing otherwise.
    void AssignKeyRights(const TdxTreeListColumn &source);

    QString GetQelKey() const override { return QelKey; }
    int GetSecurID() const override { return SecurID; }
    void SetQelIsDefaultCol(bool Value) override;
    quint8 GetSecureReadByte1() const override { return quint8(SecureReadByte1); }
    quint8 GetSecureReadByte2() const override { return quint8(SecureReadByte2); }
    quint8 GetSecureWriteByte3() const override { return quint8(SecureWriteByte3); }
    quint8 GetSecureWriteByte4() const override { return quint8(SecureWriteByte4); }
    quint8 GetSecureReadByte5() const override { return quint8(SecureReadByte5); }
    quint8 GetSecureWriteByte6() const override { return quint8(SecureWriteByte6); }
    quint8 GetSecureWriteByte7() const override { return quint8(SecureWriteByte7); }
    quint8 GetSecureWriteByte8() const override { return quint8(SecureWriteByte8); }
    quint8 GetSecureReadByte20() const override { return quint8(SecureReadByte20); }
    quint8 GetSecureWriteByte21() const override { return quint8(SecureWriteByte21); }
    quint8 GetExtraSecureByte1() const override { return ExtraSecureByte1; }
    quint8 GetExtraSecureByte2() const override { return ExtraSecureByte2; }
    int GetMaxChar() const override { return MaxChar; }
    // Setters of the published rights bytes; each holds one byte.
    void SetSecureReadByte1(int value) { SecureReadByte1 = TSecureByte1Op(quint8(value)); }
    void SetSecureReadByte2(int value) { SecureReadByte2 = TSecureByte2Op(quint8(value)); }
    void SetSecureWriteByte3(int value) { SecureWriteByte3 = TSecureByte3Op(quint8(value)); }
    void SetSecureWriteByte4(int value) { SecureWriteByte4 = TSecureByte4Op(quint8(value)); }
    void SetSecureReadByte5(int value) { SecureReadByte5 = TSecureByte5Op(quint8(value)); }
    void SetSecureWriteByte6(int value) { SecureWriteByte6 = TSecureByte6Op(quint8(value)); }
    void SetSecureWriteByte7(int value) { SecureWriteByte7 = TSecureByte7Op(quint8(value)); }
    void SetSecureWriteByte8(int value) { SecureWriteByte8 = TSecureByte8Op(quint8(value)); }
    void SetSecureReadByte20(int value) { SecureReadByte20 = TSecureByte20Op(quint8(value)); }
    void SetSecureWriteByte21(int value) { SecureWriteByte21 = TSecureByte21Op(quint8(value)); }

private:
    TdxTreeListColumn *m_self;
    bool m_qelIsDefaultCol = false;
};

// Lets the page replace a value the host is about to put into a cell.
using TOverrideValue = std::function<void(QObject *Sender, const Variant &ptNode, QString &Value)>;
using TOverrideValueEx = std::function<void(QObject *Sender, TdxTreeListNode *ANode, QString &Value)>;

// The published server key, length limit, default-column flag and security id of a typed column class.
#define QEL_COLUMN_KEY_PROPERTIES                                                                            \
    Q_PROPERTY(QString QelKey MEMBER QelKey)                                                                 \
    Q_PROPERTY(int MaxChar MEMBER MaxChar)                                                                   \
    Q_PROPERTY(bool QelIsDefaultCol READ QelIsDefaultCol WRITE SetQelIsDefaultCol)                           \
    Q_PROPERTY(int SecurID MEMBER SecurID)

// The published rights bytes of a typed column class (each class declares them itself, since Qt
// properties are not inherited from the key-and-rights mixin).
#define QEL_COLUMN_RIGHTS_PROPERTIES                                                                         \
    Q_PROPERTY(int SecureReadByte1 READ GetSecureReadByte1 WRITE SetSecureReadByte1)                         \
    Q_PROPERTY(int SecureReadByte2 READ GetSecureReadByte2 WRITE SetSecureReadByte2)                         \
    Q_PROPERTY(int SecureWriteByte3 READ GetSecureWriteByte3 WRITE SetSecureWriteByte3)                      \
    Q_PROPERTY(int SecureWriteByte4 READ GetSecureWriteByte4 WRITE SetSecureWriteByte4)                      \
    Q_PROPERTY(int SecureReadByte5 READ GetSecureReadByte5 WRITE SetSecureReadByte5)                         \
    Q_PROPERTY(int SecureWriteByte6 READ GetSecureWriteByte6 WRITE SetSecureWriteByte6)                      \
    Q_PROPERTY(int SecureWriteByte7 READ GetSecureWriteByte7 WRITE SetSecureWriteByte7)                      \
    Q_PROPERTY(int SecureWriteByte8 READ GetSecureWriteByte8 WRITE SetSecureWriteByte8)                      \
    Q_PROPERTY(int SecureReadByte20 READ GetSecureReadByte20 WRITE SetSecureReadByte20)                      \
    Q_PROPERTY(int SecureWriteByte21 READ GetSecureWriteByte21 WRITE SetSecureWriteByte21)

// The key, the read-only and filter switches and the rights, as the base columns of both families and
// the grid family's classes publish them.
#define QEL_COLUMN_BASE_PROPERTIES                                                                           \
    QEL_COLUMN_KEY_PROPERTIES                                                                                \
    Q_PROPERTY(bool ReadOnly MEMBER ReadOnly)                                                                \
    Q_PROPERTY(bool DisableFilter READ DisableFilter WRITE SetDisableFilter)                                 \
    QEL_COLUMN_RIGHTS_PROPERTIES

// The properties most typed column classes of the tree list publish, in the order they publish them.
#define QEL_TREE_COLUMN_COMMON_PROPERTIES                                                                    \
    QEL_COLUMN_KEY_PROPERTIES                                                                                \
    Q_PROPERTY(bool ReadOnly MEMBER ReadOnly)                                                                \
    QEL_COLUMN_RIGHTS_PROPERTIES                                                                             \
    Q_PROPERTY(QString QelFormulaName MEMBER QelFormulaName)                                                 \
    Q_PROPERTY(bool DisableFilter READ DisableFilter WRITE SetDisableFilter)

// The members a typed column class of either family declares when it only says that it has them: its
// constructor on the owning tree list or grid, its copy rule and its in-place editor.
#define QEL_TYPED_COLUMN_MEMBERS(Class)                                                                      \
    explicit Class(TCustomdxTreeList *owner);                                                                \
    void Assign(const TdxTreeListColumn &source) override;                                                   \
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;

// The cell-drawing step of a typed column class of either family that draws its cells itself: on the
// screen, and for a text the caller already converted (IQelColumnCustomDraw).
#define QEL_COLUMN_CUSTOM_DRAW_MEMBERS                                                                       \
    void DoCustomDrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node, bool selected,        \
                          bool focused, QString &text, QColor &colour, QFont &font, QColor &fontColour,      \
                          Qt::Alignment &alignment, bool &done) override;                                    \
    void CustomDrawCell(QPainter *ACanvas, const QRect &ARect, TdxTreeListNode *ANode,                       \
                        TdxTreeListColumn *AColumn, QString &AText, QColor &AColor, QFont &AFont,            \
                        QColor &AFontColor, Qt::Alignment &AAlignment, bool &ADone) override;

// The base typed column: a platform column with the key and rights set and the host hooks; its
// editor is QelInplaceTreelistEdit.
class QelTreelistColumn : public TdxTreeListColumn, public TQelColumnKeyRights
{
    Q_OBJECT
    QEL_COLUMN_BASE_PROPERTIES
    Q_PROPERTY(QString QelFormulaName MEMBER QelFormulaName)
    Q_PROPERTY(bool HideAllInFilter MEMBER HideAllInFilter)
    Q_PROPERTY(bool NeedTranslate READ GetNeedTranslate WRITE SetNeedTranslate)
    Q_PROPERTY(QString LookupQelKey MEMBER LookupQelKey)
public:
    explicit QelTreelistColumn(TCustomdxTreeList *owner);
    ~QelTreelistColumn() override;

    void Assign(const TdxTreeListColumn &source) override;
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;
    // The row's lookup translation or the dictionary's, then the page's hooks.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    // The stored text for the class itself (it shows what it holds); the display text for the
    // classes made from it.
    TQelCsvTextKind CsvTextKind() const override;

    bool GetNeedTranslate() const { return m_needTranslate; }
    void SetNeedTranslate(bool value) { m_needTranslate = value; }

    TOverrideValue OverrideValue;
    TOverrideValueEx OverrideValueEx;
    bool HideAllInFilter = false;
    QObject *LookupTranslations = nullptr; // kept for the host, not owned
    QString LookupQelKey;
    // The cells hold one line: a line end after a pasted text is dropped and an inner one refused with
    // a beep, in the editor and when it is posted. A note column clears it and keeps its lines.
    bool SingleLine = true;

private:
    bool m_needTranslate = false;
};

// The text window of the in-place editor: plain text in a multi-line edit without border, its
// client area one pixel inside a black frame. Return, Enter and Escape go on to the tree list.
class QelInplaceTreelistEditWidget : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit QelInplaceTreelistEditWidget(QWidget *parent);
    std::function<bool(QKeyEvent *)> OnTypedChar; // false refuses the character
    // While set, a paste, drop or input-method commit holding a line break is refused with a beep and
    // the text stays; a refused commit puts back the text and selection from before its composition.
    bool SingleLine = false;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    struct TBeforeComposition {
        QString text;
        int anchor = 0;
        int position = 0;
    };
    std::optional<TBeforeComposition> m_beforeComposition;
};

// The text in-place editor of the typed columns. Its limit counts UTF-8 bytes: a typed character
// that would overrun it is refused with a beep; a pasted or otherwise changed text is cut to the
// limit, the saved selection comes back and a beep sounds. 0 means no limit.
class QelInplaceTreelistEdit : public TdxInplaceEdit
{
public:
    explicit QelInplaceTreelistEdit(QWidget *parent);
    ~QelInplaceTreelistEdit() override;
    QWidget *Widget() override;
    QString Text() const override;
    void SetText(const QString &text) override;
    void SetMaxLength(int bytes) override;
    void SelectAll() override;
    void MoveCursorToEnd() override;
    int MaxLength() const { return m_maxBytes; }
    void SetSingleLine(bool singleLine) { m_edit->SingleLine = singleLine; }
    bool SingleLine() const { return m_edit->SingleLine; }
    QString SelText() const;
    // While set, text changes are not checked (the owner is loading).
    bool Loading = false;

private:
    void textChanged();
    void saveSelection();
    void restoreSelection();

    std::unique_ptr<QelInplaceTreelistEditWidget> m_edit;
    int m_maxBytes = 0;
    int m_selStart = 0; // the saved selection: anchor and position
    int m_selEnd = 0;
    bool m_creating = false;
    bool m_applying = false;
};

// The row's translation of value by the lookup key (which also becomes the row's value of key), or
// with needTranslate the data dictionary's translation when the lookup changed nothing.
void QelTranslateByLookup(QString &value, const QString &key, QObject *lookup, const QString &lookupKey,
                          bool needTranslate, const Variant &row);

// True when the column is, or derives from, one of the family's root classes.
bool IsQelTreeListColumn(const TdxTreeListColumn *column);
// Clears QelIsDefaultCol on every typed column of the tree list, in column order. Nil does nothing.
void ClearQelDefaultColumns(TCustomdxTreeList *treeList);
// Registers the family's column classes by name; runs once at program start, safe to repeat.
void RegisterQelColumnClasses();
