// Actions that supply a caption, hint, shortcut and image to the objects linked to them, the list
// that owns actions and their images, and the link through which such an object follows its action.
#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/controls/ImageList.h"

class TActionList;

// An action without texts of its own.
class TBasicAction : public QObject
{
    Q_OBJECT
public:
    explicit TBasicAction(QObject *parent = nullptr) : QObject(parent) {}

signals:
    void Changed();
};

// An action with caption, hint and shortcut. A changed caption or hint is first offered to the links
// (while the action still answers the old text), then stored, then Changed is raised.
class TCustomAction : public TBasicAction
{
    Q_OBJECT
public:
    explicit TCustomAction(QObject *parent = nullptr) : TBasicAction(parent) {}

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    QString Hint() const { return m_hint; }
    void SetHint(const QString &hint);
    QKeySequence ShortCut() const { return m_shortCut; }
    void SetShortCut(const QKeySequence &shortCut);
    // The action's image in the images of its action list; -1 for none.
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    // The list that owns the action (its parent); nullptr for none.
    TActionList *ActionList() const;

signals:
    void CaptionChanging(const QString &caption);
    void HintChanging(const QString &hint);

private:
    QString m_caption;
    QString m_hint;
    QKeySequence m_shortCut;
    int m_imageIndex = -1;
};

// Owns actions (as their parent) and the images they name.
class TActionList : public QObject
{
    Q_OBJECT
public:
    explicit TActionList(QObject *parent = nullptr) : QObject(parent) {}
    TImageList *Images() const { return m_images; }
    void SetImages(TImageList *images) { m_images = images; }

private:
    QPointer<TImageList> m_images;
};

// Program-wide switch: hints of actions show their shortcut (on by default).
bool &ApplicationHintShortCuts();

// Connects one client object to its action. Descendants say which of the client's texts still follow
// the action and write the action's new texts into the client.
class TBasicActionLink : public QObject
{
    Q_OBJECT
public:
    TBasicActionLink() = default;
    ~TBasicActionLink() override;

    TBasicAction *Action() const { return m_action; }
    void SetAction(TBasicAction *action);

    virtual bool IsCaptionLinked() const { return false; }
    virtual bool IsHintLinked() const { return false; }
    // The hint shown for the action: "hint (shortcut)" when hints show shortcuts and the action has
    // one. Returns True (the hint is shown).
    virtual bool DoShowHint(QString &hint) const;

signals:
    // The action is being destroyed; the client drops its reference.
    void ActionFreed();

protected:
    virtual void SetCaption(const QString &) {}
    virtual void SetHint(const QString &) {}

private:
    QPointer<TBasicAction> m_action;
    QMetaObject::Connection m_caption, m_hint, m_destroyed;
};
