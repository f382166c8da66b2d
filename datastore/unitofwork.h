#pragma once
// A unit of work under the folder lock, as an object: the lock is taken when it is made,
// commit() stores what the unit wrote, and a unit that goes out of scope uncommitted gives back
// all it wrote. Every part of the program that writes the store, or reads what must be
// consistent, works inside one.
//
//   UnitOfWork unit(data);
//   if (!unit.locked()) return false;          // refused (laesa said why)
//   ... writes; an early return gives them back ...
//   return unit.commit();                      // false: the store refused the unit (shown)
//
// run() does the same for a piece of work given as a function. Units nest: an inner unit's
// commit only ends its part and the outer one stores; an inner unit given back gives back the
// whole outer unit, as the folder lock's afturkalla does.
#include <QString>
#include <functional>

namespace glimra {

class TDataForm;

// The folder lock a unit works under: the data module's laesa, aflaesa and afturkalla, or in the
// tests of parts that have no data module, a store's own units. A lock without take lets the
// work run directly.
struct UnitLock {
    std::function<bool()> take; // false when refused
    std::function<bool()> store; // ends the unit keeping its writes; false when the store refused
    std::function<void()> giveBack; // ends the unit dropping its writes
    static UnitLock of(TDataForm &data);
};

class UnitOfWork {
public:
    explicit UnitOfWork(TDataForm &data);
    explicit UnitOfWork(UnitLock lock);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork &) = delete;
    UnitOfWork &operator=(const UnitOfWork &) = delete;

    bool locked() const { return m_active; }
    // Stores what the unit wrote; false when the lock was refused or the store refused the unit.
    bool commit();
    // Gives back what the unit wrote.
    void rollback();

    // Runs work in a unit: stored when work answers true. When work answers false, a unit that
    // writes is given back; one that only reads is just ended (nothing of it to give back, and an
    // outer unit it nests in goes on). False when the lock was refused, the work failed or the
    // store refused the unit.
    static bool run(TDataForm &data, const std::function<bool()> &work, bool writes);
    static bool run(const UnitLock &lock, const std::function<bool()> &work, bool writes);

private:
    UnitLock m_lock;
    bool m_active = false;
};

} // namespace glimra
