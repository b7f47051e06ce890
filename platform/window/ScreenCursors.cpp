/*
 * Resolves cursor numbers to Qt cursors. A lookup tries the fixed table of standard shapes, then a
 * process-wide registry of factories, and falls back to the arrow.
 */
#include "platform/window/ScreenCursors.h"

#include <QHash>
#include <optional>

namespace
{

// The cursor stays empty until the first lookup runs the factory.
struct Entry {
    std::function<QCursor()> factory;
    std::optional<QCursor> cursor;
};

QHash<TCursor, Entry> &Registry()
{
    // Built on first call, so a cursor can be registered even while other static objects are being
    // initialised.
    static QHash<TCursor, Entry> registry;
    return registry;
}

std::optional<Qt::CursorShape> StandardShape(TCursor id)
{
    switch (id) {
    case crDefault:
    case crArrow:
        return Qt::ArrowCursor;
    case crNone:
        return Qt::BlankCursor;
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crSizeNESW:
        return Qt::SizeBDiagCursor;
    case crSizeNS:
        return Qt::SizeVerCursor;
    case crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case crSizeWE:
        return Qt::SizeHorCursor;
    case crUpArrow:
        return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait:
        return Qt::WaitCursor;
    case crDrag:
        return Qt::DragMoveCursor;
    case crMultiDrag:
        return Qt::DragCopyCursor;
    case crNoDrop:
    case crNo:
        return Qt::ForbiddenCursor;
    case crHSplit:
        return Qt::SplitHCursor;
    case crVSplit:
        return Qt::SplitVCursor;
    case crAppStart:
        return Qt::BusyCursor;
    case crHelp:
        return Qt::WhatsThisCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    case crSizeAll:
        return Qt::SizeAllCursor;
    default:
        // Sends the lookup on to the registry.
        return std::nullopt;
    }
}

} // namespace

void TScreenCursors::Register(TCursor id, std::function<QCursor()> factory)
{
    // Replacing the whole entry also drops a cursor already built, so the next lookup runs the new
    // factory.
    Registry().insert(id, Entry{std::move(factory), std::nullopt});
}

bool TScreenCursors::IsRegistered(TCursor id)
{
    return Registry().contains(id);
}

QCursor TScreenCursors::Cursor(TCursor id)
{
    // Standard numbers win: a factory registered under -2 is never run.
    if (const auto shape = StandardShape(id))
        return QCursor(*shape);
    auto it = Registry().find(id);
    if (it == Registry().end() || !it->factory)
        return QCursor(Qt::ArrowCursor);
    // The factory must not call Register, since an insert can rehash the table and invalidate the
    // iterator.
    if (!it->cursor)
        it->cursor = it->factory();
    return *it->cursor;
}
