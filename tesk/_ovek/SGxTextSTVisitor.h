// SGxTextSTVisitor: the walk that replaces every text below a node by its string-table text.
#pragma once

#include "tesk/_fendle/StringTable.h"
#include "tesk/_ovek/SGxSimpleVisitor.h"
#include "tesk/core/nstd_string.h"

// Each text's current text is the id looked up (with the table's not-found rule; an id the
// table lacks is told once). Without a table the walk changes nothing.
class SGxTextSTVisitor : public Ovek::SGxSimpleVisitor {
public:
    SGxTextSTVisitor(::StringTable* table, const nstd::string& tableName)
        : mTableName(tableName), mTable(table)
    {
    }

    using Ovek::SGxSimpleVisitor::visit;
    void visit(Ovek::SGxText& node) override;

    int flags() const { return mFlags; }
    const nstd::string& tableName() const { return mTableName; }

private:
    int mFlags = 1;
    nstd::string mTableName;
    boost::intrusive_ptr<::StringTable> mTable;
};
