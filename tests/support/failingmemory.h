#pragma once

#include "card/cardmemory.h"

#include <QByteArray>

#include <utility>
#include <vector>

// The tests' failing memory: a card memory in the process that fails every access from a given
// one on (counted from 1) with a code, a write failing so counted as sent, and counts the writes
// (tests/card/tst_readerengine.cpp, and the CardMemory contract of tests/pcsc/tst_cardmemory.cpp).
class FailingMemory : public ImageMemory
{
public:
    KodBledu cardPresent(bool& present) override
    {
        return due() ? m_code : ImageMemory::cardPresent(present);
    }
    KodBledu read(int address, int count, QByteArray& out) override
    {
        return due() ? m_code : ImageMemory::read(address, count, out);
    }
    KodBledu write(int address, const QByteArray& bytes) override
    {
        if (due()) {
            ++m_failedWrites; // as a card pulled out while the write went on
            return m_code;
        }
        writes.push_back({address, bytes});
        return ImageMemory::write(address, bytes);
    }
    KodBledu measure(Probe probe, int& bytes) override
    {
        bytes = 0;
        return due() ? m_code : ImageMemory::measure(probe, bytes);
    }
    [[nodiscard]] int writesSent() const override
    {
        return ImageMemory::writesSent() + m_failedWrites;
    }
    void failFrom(int access, KodBledu code)
    {
        m_failFrom = access;
        m_code = code;
    }
    std::vector<std::pair<int, QByteArray>> writes;

private:
    bool due() { return ++m_accesses >= m_failFrom; }
    int m_accesses = 0;
    int m_failedWrites = 0;
    int m_failFrom = 1 << 30;
    KodBledu m_code = 0;
};
