#pragma once

#include "core/random_source.h"

#include <QList>

// Gives the numbers it was handed, in order (then 0), and counts the re-seeds.
class ScriptedRandom : public core::RandomSource
{
public:
    explicit ScriptedRandom(QList<double> numbers = {}) : m_numbers(std::move(numbers)) {}
    void push(double n) { m_numbers.append(n); }
    void reseed() override { ++reseeds; }
    double next() override { return m_numbers.isEmpty() ? 0.0 : m_numbers.takeFirst(); }
    qsizetype left() const { return m_numbers.size(); }

    int reseeds = 0;

private:
    QList<double> m_numbers;
};
