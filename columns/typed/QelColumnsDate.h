// The date columns of the typed tree-list family: the date column that shows server dates as
// local short dates and edits them with a bounded drop-down calendar that refuses blank and
// malformed dates, and the date-time column that shows server timestamps as local date and time.
#pragma once

#include "columns/typed/QelColumns.h"
#include "platform/treelistcolumns/TdxTreeListDateColumn.h"

// The host's date-time text: the short date, then a blank and the long time unless it is midnight.
QString QelDateTimeToStr(TDateTime value, const TFormatSettings &fs);

class QelTreeListDateColumn : public TdxTreeListDateColumn,
                              public TQelColumnKeyRights,
                              public IQelColumnCustomDraw
{
    Q_OBJECT
    QEL_TREE_COLUMN_COMMON_PROPERTIES
    Q_PROPERTY(double MinDate READ MinDate WRITE SetMinDate)
    Q_PROPERTY(double MaxDate READ MaxDate WRITE SetMaxDate)
    Q_PROPERTY(bool AllowKeyEdit MEMBER AllowKeyEdit)
    Q_PROPERTY(bool QelSortOnlyByDate MEMBER QelSortOnlyByDate)
public:
    QEL_TYPED_COLUMN_MEMBERS(QelTreeListDateColumn)
    // The display is GetDisplayValue, so the painted and exported text is already the local date.
    void GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const override;
    void CustomDrawCell(QPainter *ACanvas, const QRect &ARect, TdxTreeListNode *ANode,
                        TdxTreeListColumn *AColumn, QString &AText, QColor &AColor, QFont &AFont,
                        QColor &AFontColor, Qt::Alignment &AAlignment, bool &ADone) override;

    // The short date of a server text (its first 10 characters while DatePartOnly); the empty text
    // and "?" as they are, and a text that is no server date too.
    QString GetDisplayValue(TdxTreeListNode *node, const QString &value) const;

    const TFormatSettings &ValueSettings() const override { return FormatSettings(); }
    // A readable server date keeps its first 16 characters; no date (year 1899) shows empty.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    // A local date (month names allowed) becomes the server's date text; anything else stays.
    QString EditedTextToCell(const TQelCellValueContext &context, const QString &text) const override;
    // The server's date text of the cell.
    std::optional<Variant> CellToServer(const TQelCellValueContext &context, QString &cellText,
                                        const TQelStoredRowReader &storedRow) const override;
    // The filter and the search take the shown date (10 characters); the hint adds the time.
    void FilterTexts(TdxTreeListNode *node, const QString &stored, QString &text,
                     QString &value) const override;
    void SearchText(TdxTreeListNode *node, QString &text) const override;
    std::optional<QString> HintText(TdxTreeListNode *node, const QString &value) const override;

    TDateTime MinDate() const { return m_minDate; }
    // Ignored unless it differs and MaxDate is 0 or above it.
    void SetMinDate(TDateTime value);
    TDateTime MaxDate() const { return m_maxDate; }
    // 0 is no upper bound. Ignored unless it differs and is 0 or above MinDate.
    void SetMaxDate(TDateTime value);
    bool DatePartOnly() const { return m_datePart; }

    bool AllowKeyEdit = true;
    bool QelSortOnlyByDate = false; // kept for the host's sort
    // Where the calendar opens: the day the column was created.
    TDateTime CalendarStartDate = 0;

protected:
    // The multi-type column works on whole texts.
    void SetDatePartOnly(bool value) { m_datePart = value; }

private:
    TDateTime m_minDate = 0;
    TDateTime m_maxDate = 0;
    bool m_datePart = true;
};

// The date editor of the date column. It shows the short date of the loaded server text (and
// keeps the full text), takes calendar dates only within the column's bounds, and with
// AllowKeyEdit False is a pick-only field.
class QelInplaceTreeListDateEdit : public TdxInplaceTreeListDateEdit
{
public:
    QelInplaceTreeListDateEdit(QWidget *parent, QelTreeListDateColumn &column);

    // Whether the text may be stored: a blank text only while the column offers Clear, otherwise a
    // short date. With messages, a refusal shows an error dialog.
    bool ValidateDate(bool showMessages);
    // A text left as loaded passes as it is.
    bool ValidateEdit() override { return Untouched() || ValidateDate(true); }

    QString FullText() const { return m_fullText; }

    // The loaded value while the shown text is the one loaded; an edited short date as the server's
    // date text; a text that is no date as it stands.
    QString GetEditValueText() const override;
    void EditValueLoaded() override;
    void PrepareDropDown(QCalendarWidget *calendar) override;
    void CloseUp(TDateTime date) override;
    bool KeyPress(QKeyEvent *event) override;

private:
    QelTreeListDateColumn &dateColumn() const;
    bool Untouched() const { return EditText() == m_shownText; }

    QString m_fullText;
    QString m_loadedText; // the value as the host loaded it
    QString m_shownText;  // the text shown after loading
};

class QelTreeListDateTimeColumn;

// The date-time editor: shows the cell's local date and time, hands back the loaded text while
// that is unchanged, a typed local or server form as the server form, and refuses any other text
// with a message while it stays open.
class QelInplaceTreeListDateTimeEdit : public QelInplaceTreelistEdit
{
public:
    QelInplaceTreeListDateTimeEdit(QWidget *parent, const QelTreeListDateTimeColumn &column);
    void SetText(const QString &text) override;
    QString Text() const override;
    bool ValidateEdit() override;

private:
    bool Untouched() const { return QelInplaceTreelistEdit::Text() == m_shown; }

    const QelTreeListDateTimeColumn &m_column;
    QString m_loaded;
    QString m_shown;
};

class QelTreeListDateTimeColumn : public QelTreelistColumn
{
    Q_OBJECT
    Q_PROPERTY(bool QelShowZeroTime MEMBER QelShowZeroTime)
public:
    explicit QelTreeListDateTimeColumn(TCustomdxTreeList *owner);

    void GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const override;
    // Empty stays empty; a server timestamp becomes the local date and time (the time left out at
    // midnight unless QelShowZeroTime); a text that is no server timestamp shows as it is.
    QString GetDisplayValue(TdxTreeListNode *node, const QString &value) const;
    // The two parts of a timestamp's display: the date (false beyond the calendar) and the time
    // with its leading blank, or nothing where the time is left out.
    bool DisplayDate(TDateTime when, QString &date) const;
    QString DisplayTime(TDateTime when) const;
    // A readable server timestamp as "yyyy-mm-dd hh:mm:ss"; no date (year 1899) shows empty.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    const TFormatSettings &ValueSettings() const override { return m_fs; }
    // The filter compares and lists the shown date and time.
    void FilterTexts(TdxTreeListNode *node, const QString &stored, QString &text,
                     QString &value) const override;

    bool QelShowZeroTime = false;

    // The editor opens on the shown local form and hands back the server form.
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;
    // The server form "yyyy-mm-dd hh:mm:ss" of a typed server form ("yyyy-mm-dd[ hh:mm[:ss]]") or of a
    // local date with an optional time in the settings' forms; empty for a text that is neither.
    static QString TypedServerStamp(const QString &typed, const TFormatSettings &fs);

    const TFormatSettings &FormatSettings() const { return m_fs; }
    void SetFormatSettings(const TFormatSettings &fs) { m_fs = fs; }

private:
    TFormatSettings m_fs;
};
