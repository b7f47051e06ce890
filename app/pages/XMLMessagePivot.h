// TXMLMessagePivot: the XML-message page. The messages the store holds for the financial system are
// read once per load into a memory data set and shown in the data-aware grid with its group panel;
// a message may be sent again or deleted (button, menu or the grid's delete key).
#pragma once

#include <QSet>
#include <QWidget>
#include <memory>

#include "app/tabControlMainForm.h"
#include "platform/dbgrid/TdxDBGrid.h"

class QMenu;
class QAction;
class TQelALGRToolbar;
class TToolButton;

// The grid of the page: the delete key asks and deletes the focused message, a sort keeps the focus
// on the group row that had it.
class TXMLMessageGrid : public TdxDBGrid
{
public:
    using TdxDBGrid::TdxDBGrid;
    std::function<void()> OnDeleteKey;
    std::function<void()> OnColumnSorting;
    std::function<void(int column)> OnColumnSorted;

protected:
    bool KeyPress(int key, Qt::KeyboardModifiers modifiers, const QString &text) override;
    void DoSortColumn(int column, bool descending) override;
};

class TXMLMessagePivot : public QWidget, public IQelHostedPage
{
    Q_OBJECT
public:
    explicit TXMLMessagePivot(QWidget *owner = nullptr);
    ~TXMLMessagePivot() override;

    TQelALGRToolbar *toolbarXMLMessagerHandler;
    TToolButton *cmdSend;
    TToolButton *cmdDelete;
    TToolButton *btnRefresh;
    QMenu *menuXMLMesssageHandler;
    QAction *mnSend;
    QAction *mnDelete;
    std::unique_ptr<TMemoryDataSet> XMLMemData;
    std::unique_ptr<TDataSource> XMLDataSource;
    TXMLMessageGrid *XMLMessagePivot;
    TdxDBGridColumn *colName;
    TdxDBGridColumn *colMessageDestination;
    TdxDBGridColumn *colTollanAccountNo;
    TdxDBGridColumn *colProjectName;
    TdxDBGridColumn *colRecDateTime;
    TdxDBGridColumn *colState;
    TdxDBGridColumn *colProjectManager;
    TdxDBGridColumn *colContactTelNo;
    TdxDBGridColumn *colUID;
    TdxDBGridColumn *colIcon;

    // The caption of a message type, empty for an unknown type.
    static QString MessageTypeCaption(int type);
    // The icon of a message type's text in the global image list, -1 for none.
    static int MessageTypeIcon(const QString &type);

    // False when the list could not be read.
    bool LoadPivot() override;
    void btnRefreshClick();
    void mnSendClick();
    void cmdDeleteClick();
    // Flags the focused message deleted; with reload the list is read again afterwards.
    void DeleteMessage(bool reload = true);

    // The uid of the focused message; empty on a group row or with none focused.
    QString FocusedUid() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void gridDeleteKey();
    void restoreSortFocus(int column);
    // Reads the list again after a delete with the same groups open and the focus on the row that took
    // the deleted one's place.
    void reloadAfterDelete(const QSet<QString> &expanded, int focused);
    void drawName(QPainter &painter, const QRect &rect, TdxTreeListNode *node, QString &text, QColor &colour,
                  bool &done);
    // The row focused when a sort started: a record it holds, its level and whether it was a group row.
    int SortFocusRecId = 0;
    int SortFocusLevel = 0;
    bool SortFocusIsGroup = false;
};
