// The program signed in to an embedded store made in the test, with the page host and its pages, and a
// snapshot of every stored row so that a test can check exactly which rows its actions changed.
#pragma once

#include <QCoreApplication>

#include "tests/app/startup/LogOnFixture.h"

#include <QSet>

#include "app/MainFrame.h"
#include "app/tabControlMainForm.h"

class PageFixture : public LogOnFixture
{
protected:
    void SetUp() override
    {
        LogOnFixture::SetUp();
        main = std::make_unique<TMain>();
        Main = main.get();
    }
    void TearDown() override
    {
        // Work a page queued for later (a reload after a delete) runs while the session still stands.
        QCoreApplication::processEvents();
        if (main)
            main->SetPageHost(nullptr);
        LogOnFixture::TearDown();
        main.reset();
    }

    // Signs the administrator in through the real dialog; the page host it made.
    TtabControlMain *signInAdmin()
    {
        writeTestProfile();
        openDialog();
        TDialogScript script;
        EXPECT_TRUE(signIn("admin", AdminPassword));
        TtabControlMain *host = form->PageHost();
        if (host) {
            host->resize(900, 600);
            host->show();
        }
        return host;
    }

    // Every stored row as text: elements, values, XML messages and assignments.
    QSet<QString> snapshot() const
    {
        QSet<QString> rows;
        const char *queries[] = {
            "SELECT 'element', id, type, ifnull(parent, ''), name FROM elements",
            "SELECT 'value', element_id, key, value FROM element_values",
            "SELECT 'xml', uid, type, name, flag, send_count FROM xml_messages",
            "SELECT 'assignment', wbs_id, account_id FROM assignments",
        };
        for (const char *sql : queries) {
            try {
                for (const QStringList &cells :
                     BrokerTestHooks::QueryOnStore(storePath(), QString::fromUtf8(sql)))
                    rows.insert(cells.join(u'|'));
            } catch (const StoreError &e) {
                ADD_FAILURE() << sql << ": " << e.detail.toStdString();
            }
        }
        return rows;
    }

    // The rows that are new since the snapshot and the rows that went, sorted, "+" or "-" first.
    QStringList changesSince(const QSet<QString> &before) const
    {
        const QSet<QString> after = snapshot();
        QStringList changes;
        for (const QString &row : after - before)
            changes << u'+' + row;
        for (const QString &row : before - after)
            changes << u'-' + row;
        changes.sort();
        return changes;
    }

    QString addElement(int type, const QString &parent, const QString &name,
                       const QList<std::pair<QString, QString>> &values = {})
    {
        return withStore([&](EmbeddedStore &store) {
            store.begin();
            const QString id = store.insertElement(type, parent, name, values);
            store.commitTransaction();
            return id;
        });
    }

    std::unique_ptr<TMain> main;
};
