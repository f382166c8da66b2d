/*
 * Keeps the move list as a stack bounded at kMax, and builds the two writes that make up a move.
 */
#include "diary/movelist.h"

namespace glimra::diary {

bool MoveList::push(const faerslurec &r)
{
    if (m_stack.size() >= kMax)
        return false;
    m_stack.append(r);
    return true;
}

std::optional<faerslurec> MoveList::pop()
{
    if (m_stack.isEmpty())
        return std::nullopt;
    return m_stack.takeLast();
}

QList<SlotWrite> MoveList::moveWrites(const faerslurec &r, int dag, int laekn, int slot, int max, int flags)
{
    // The new place must still be free. The length is fjoldi clamped to 1..max (a max below 1
    // counts as 1): fjoldi 4 with max 2 stores 2 slots.
    SlotWrite to { dag, laekn, slot, r.sjuk, qBound(1, r.fjoldi, qMax(1, max)), flags, r.texti, SlotSeen::free() };
    // Deletes at the old place, checked against the booking as it was pushed, so a booking changed
    // there meanwhile refuses the whole move.
    SlotWrite from { r.origdags, r.origlaekn, r.origslot, kFree, 1, 0, QString(), SlotSeen::of(r.seen) };
    return { to, from };
}

MoveList &moveList()
{
    static MoveList list;
    return list;
}

} // namespace glimra::diary
