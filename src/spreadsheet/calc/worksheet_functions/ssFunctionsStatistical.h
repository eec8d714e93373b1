#pragma once
// The worksheet functions of the category "Statistical": averages, counts
// (plain and conditional), extremes, median, rank, deviations, variances and
// covariance; and the list of doubles that MEDIAN and RANK collect.

#include "spreadsheet/model/values/ssValue.h"

#include <vector>

class TssFunctionRepository;

void RegisterStatisticalFunctions(TssFunctionRepository& repository);

class TDoubleList {
public:
    void Add(double x) { m_items.push_back(x); }
    double Get(int index) const { return m_items[size_t(index)]; }
    int Count() const { return int(m_items.size()); }
    void Clear() { m_items.clear(); }
    // For ordering: a tolerance is not a strict weak order, so CompareNumbers
    // cannot drive a sort; the order by value refines it.
    std::vector<double>& Items() { return m_items; }

private:
    std::vector<double> m_items;
};

// The numbers of the arguments in order, a reference's clipped rectangle
// column by column, each column from the top; texts, booleans and empty values
// are skipped. The first error met is copied into `error` and ends the
// collection with false.
bool CollectNumbers(const TssValueList& arguments, TDoubleList& list, TssValue& error);
