#pragma once
// The booking dialog's move list ("Færa tíma"): until the program ends (or "Hætta við"), a stack
// of at most 10 bookings being moved. A booking pushed stays where it is; popping it in a free
// slot stores it there and deletes it at its old place, all or nothing, and only when the old
// place still holds the booking as it was pushed (another workstation may have changed it).
#include "diary/diarystore.h"

#include <QList>
#include <QString>
#include <optional>

namespace glimra::diary {

struct faerslurec {
    int origdags = 0;
    int origslot = 0;
    int origlaekn = 0;
    int sjuk = kFree;
    QString nafn;
    QString texti;
    int fjoldi = 1;
    bool sendSMS = false;
    StoredBooking seen; // the booking as it was pushed
};

class MoveList {
public:
    static constexpr int kMax = 10;
    static QString fullText() { return QStringLiteral("Of margir (10) tímar á færslulista!"); }
    static QString pushedText()
    {
        return QStringLiteral("Tíminn er kominn á færslulista.\r\nVeldu lausan tíma og smelltu á \"Færa tíma\" þar.");
    }

    bool isEmpty() const { return m_stack.isEmpty(); }
    int size() const { return int(m_stack.size()); }
    // False (nothing pushed) when the list is full.
    bool push(const faerslurec &r);
    const faerslurec *top() const { return m_stack.isEmpty() ? nullptr : &m_stack.last(); }
    std::optional<faerslurec> pop();
    void clear() { m_stack.clear(); }

    // The writes of a move to a free slot: the store at the new place (len at most max) and the
    // delete of the old place as it was seen.
    static QList<SlotWrite> moveWrites(const faerslurec &r, int dag, int laekn, int slot, int max, int flags);

private:
    QList<faerslurec> m_stack;
};

// The program's move list (one per run).
MoveList &moveList();

} // namespace glimra::diary
