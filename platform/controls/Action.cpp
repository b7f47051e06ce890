/*
 * Setters store a new value and announce it through signals, and a link turns those signals into
 * calls on its own virtual setters. SetAction makes the connections. From then on the link's
 * IsCaptionLinked and IsHintLinked decide, at the moment of each signal, whether the text is
 * passed on. Assigning an equal value raises no signal.
 */
#include "platform/controls/Action.h"

#include "platform/controls/ImageList.h"

void TCustomAction::SetImageIndex(int index)
{
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    emit Changed();
}

TActionList *TCustomAction::ActionList() const
{
    return qobject_cast<TActionList *>(parent());
}

void TCustomAction::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    emit CaptionChanging(caption);
    m_caption = caption;
    emit Changed();
}

void TCustomAction::SetHint(const QString &hint)
{
    if (hint == m_hint)
        return;
    emit HintChanging(hint);
    m_hint = hint;
    emit Changed();
}

void TCustomAction::SetShortCut(const QKeySequence &shortCut)
{
    if (shortCut == m_shortCut)
        return;
    m_shortCut = shortCut;
    emit Changed();
}

bool &ApplicationHintShortCuts()
{
    static bool show = true;
    return show;
}

TBasicActionLink::~TBasicActionLink() = default;

void TBasicActionLink::SetAction(TBasicAction *action)
{
    if (action == m_action)
        return;
    // The old action's connections must go before m_action changes, or its texts would still reach
    // this link. Disconnecting a connection that was never made does nothing.
    disconnect(m_caption);
    disconnect(m_hint);
    disconnect(m_destroyed);
    m_action = action;
    if (!action)
        return;
    // Signal to signal: the action's destruction is raised again as ActionFreed.
    m_destroyed = connect(action, &QObject::destroyed, this, &TBasicActionLink::ActionFreed);
    // A plain TBasicAction has no texts to follow, so only its destruction is watched.
    if (auto *custom = qobject_cast<TCustomAction *>(action)) {
        m_caption = connect(custom, &TCustomAction::CaptionChanging, this, [this](const QString &caption) {
            if (IsCaptionLinked())
                SetCaption(caption);
        });
        m_hint = connect(custom, &TCustomAction::HintChanging, this, [this](const QString &hint) {
            if (IsHintLinked())
                SetHint(hint);
        });
    }
}

bool TBasicActionLink::DoShowHint(QString &hint) const
{
    const auto *custom = qobject_cast<const TCustomAction *>(m_action.data());
    // With hint "Save" and shortcut Ctrl+S the result is "Save (Ctrl+S)". Both arguments go into
    // one arg call, so a "%2" inside the hint itself is not replaced.
    if (custom && ApplicationHintShortCuts() && !custom->ShortCut().isEmpty())
        hint = QStringLiteral("%1 (%2)").arg(hint, custom->ShortCut().toString(QKeySequence::NativeText));
    return true;
}
