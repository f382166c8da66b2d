/*
 * UnitOfWork works over a UnitLock of three optional callbacks. The constructor calls take, commit
 * ends the unit through store, and rollback ends it through giveBack. A unit ends at most once,
 * and the destructor rolls back any unit still active.
 */
#include "datastore/unitofwork.h"

#include "datastore/dataform.h"

namespace glimra {

UnitLock UnitLock::of(TDataForm &data)
{
    // The lambdas capture data by reference, so the TDataForm must outlive the lock and every unit
    // made from it.
    return { [&data] { return data.laesa(); }, [&data] { return data.aflaesa(); }, [&data] { data.afturkalla(); } };
}

UnitOfWork::UnitOfWork(TDataForm &data) : UnitOfWork(UnitLock::of(data)) {}

UnitOfWork::UnitOfWork(UnitLock lock) : m_lock(std::move(lock)) { m_active = m_lock.take ? m_lock.take() : true; }

UnitOfWork::~UnitOfWork() { rollback(); }

bool UnitOfWork::commit()
{
    if (!m_active)
        return false;
    // m_active is cleared before store runs, so a store that refuses still leaves the unit ended,
    // and the destructor gives nothing back.
    m_active = false;
    return m_lock.store ? m_lock.store() : true;
}

void UnitOfWork::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    if (m_lock.giveBack)
        m_lock.giveBack();
}

bool UnitOfWork::run(TDataForm &data, const std::function<bool()> &work, bool writes)
{
    return run(UnitLock::of(data), work, writes);
}

bool UnitOfWork::run(const UnitLock &lock, const std::function<bool()> &work, bool writes)
{
    // unit's destructor runs on every return below; after commit or rollback it finds the unit
    // ended and does nothing.
    UnitOfWork unit(lock);
    if (!unit.locked())
        return false;
    if (work())
        return unit.commit();
    if (writes)
        unit.rollback();
    else
        unit.commit(); // a read that failed: ends the unit, an outer one goes on
    return false;
}

} // namespace glimra
