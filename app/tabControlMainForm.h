// TtabControlMain: the page host inside the main window, a page control with the four administration
// pages, and what selecting a page asks of the page's frame.
#pragma once

#include <QPointer>
#include <QWidget>

class TQelPageControl;
class TTabSheet;

// What the page host asks of a page frame when the user selects its page; each frame implements what
// its page needs (the defaults do nothing).
class IQelHostedPage
{
public:
    virtual ~IQelHostedPage() = default;
    // Employee filtering: the search edit edtSoundsLike receives the focus.
    virtual void FocusSearchEdit() {}
    // Address book and complex WBS: the page's tree reloads completely (refresh with no parent).
    virtual void ReloadTree() {}
    // XML messages: loads the message list; False when it could not be loaded (the host asks again
    // at the next selection).
    virtual bool LoadPivot() { return true; }
};

class TtabControlMain : public QWidget
{
    Q_OBJECT
public:
    enum TPage { EmployeesFiltering, CorvexAddressBook, XMLMessageHandler, ComplexWBS, PageCount };

    explicit TtabControlMain(QWidget *owner = nullptr);
    ~TtabControlMain() override;

    TQelPageControl *tabControl;
    TTabSheet *tabEmployeesFiltering;
    TTabSheet *tabCorvexAddressBook;
    TTabSheet *tabXMLMessageHandler;
    TTabSheet *tsComplexWBS;

    // The frames embedded in the four pages. The page frame classes are not part of the program yet:
    // each page holds an empty frame named after its field until its frame replaces it.
    QWidget *EmployeeFilterFrm;
    QWidget *NameAndAddressBook;
    QWidget *XMLMessagePivot;
    QWidget *ComplexWbsDragFrame;

    TTabSheet *Page(TPage page) const;
    QWidget *Frame(TPage page) const;
    // Replaces the frame of a page (the old one is freed); the page owns the new one.
    void SetFrame(TPage page, QWidget *frame);
    // Shows or hides a page's tab.
    void SetPageVisible(TPage page, bool visible);
    bool IsPageVisible(TPage page) const;
    // Makes a page the active one from code: no change handling runs.
    void SetActivePage(TPage page);
    TPage ActivePage() const;

    // Runs when the user selects another page: hourglass cursor for the duration, then the page's
    // action (see IQelHostedPage); the XML-message list loads until one load has succeeded.
    void tabControlChange();

    // The XML-message list has been loaded once.
    bool PivotLoaded() const { return m_pivotLoaded; }

private:
    bool m_pivotLoaded = false;
};
