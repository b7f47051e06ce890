// TProfileConfig ("Profile Configuration"): the connection profiles of user.qld in an editable flat
// grid; OK checks the rows and rewrites [Server_Settings]; Cancel and the close box change nothing.
#pragma once

#include <QDialog>
#include <QHash>
#include <QStringList>

class QWidget;
class TQelBitBtn;
class TQelGrid;
class TdxTreeListColumn;
class TdxTreeListNode;
class TTranslator;

class TProfileConfig : public QDialog
{
    Q_OBJECT
public:
    enum TColumn {
        colProfileNameIndex,
        colServerNameIndex,
        colConnectionTypeIndex,
        colApplicationNameIndex,
        colReportServerIndex,
        colReportServerTypeIndex,
        colTalmoraServerIndex,
        ColumnCount
    };

    explicit TProfileConfig(QWidget *owner = nullptr);
    ~TProfileConfig() override;

    QWidget *panelTop;
    TQelBitBtn *cmdAdd;
    TQelBitBtn *cmdRemove;
    TQelGrid *ProfileGrid;
    TdxTreeListColumn *colProfileName;
    TdxTreeListColumn *colServerName;
    TdxTreeListColumn *colConnectionType;
    TdxTreeListColumn *colApplicationName;
    TdxTreeListColumn *colReportServer;
    TdxTreeListColumn *colReportServerType;
    TdxTreeListColumn *colTalmoraServer;
    QWidget *panelBottom;
    TQelBitBtn *cmdOK;
    TQelBitBtn *cmdCancel;
    TTranslator *IvTranslator1;

    // Shows the dialog modally (answered by the active dialog script in tests).
    int ShowModal();

    void FormShow();
    void cmdAddClick();
    void cmdRemoveClick();
    void cmdOKClick();
    void ProfileGridDragEndBand();
    void ProfileGridDragEndHeader();

    bool HasDuplicateProfileNames() const;
    // Focuses the first row with an empty profile name; false when there is none.
    bool FocusEmptyProfileName();
    // Focuses the first row with an empty profile name, server, connection type or application name.
    bool HasEmptyRequiredCell();

    // One row's cells (for tests and the checks).
    QString Cell(int row, TColumn column) const;
    void SetCell(int row, TColumn column, const QString &text);
    int RowCount() const;

protected:
    void showEvent(QShowEvent *event) override;
    // Tab in a cell editor posts the edit and moves to the neighbouring cell of the row.
    bool focusNextPrevChild(bool next) override;

private:
    TdxTreeListNode *addRow();
    // The profiles as the show read them: name -> the cells shown.
    QHash<QString, QStringList> m_read;
    // The keyboard focus to the grid's focused cell, where typing goes on.
    void focusGrid();
    bool m_layoutChanged = false;
    bool m_shown = false;
};
