// The schema of prefetch.db held in code, the builders that turn it into SQL, and the check that creates
// or upgrades a database file to it at every service start.
#pragma once

#include <string>
#include <vector>

class Database;

struct ColumnDef {
    std::string name;
    std::string type; // inserted into statements as it stands
    bool flag = false;
};

struct TableDef {
    std::string name;
    std::vector<ColumnDef> columns;
};

// The queue of prefetch URLs.
const TableDef& UrlListTable();
// One row per image to fetch or fetched.
const TableDef& ImagesTable();

inline constexpr char kSchemaVersion[] = "2.1.0.0";
// One row per study: earliest row time in local time, integer mean progress, highest priority.
extern const char kStudiesViewSql[];

// "create table <name>(<column> <type>,...)".
std::string CreateTableSql(const TableDef& table);
// The statements that add the columns the stored creating statement lacks (none when it has as many
// columns as the definition).
std::vector<std::string> AlterTableSql(const std::string& storedSql, const TableDef& table);
// The table's columns by name, in definition order ("id,uid,..."): columns added by an upgrade come last
// in a stored table, so reads name their columns rather than rely on positions.
std::string ColumnListSql(const TableDef& table);
// The load thread's selection of the images that still need work, highest priority first, then oldest
// first; its WHERE clause is the one the pending-images index is built for.
std::string PendingImagesSql();

// The start-up compaction runs when at least this many pages, and this share of the file, are free: a file
// with a few pages to give back is left as it is, since compacting rewrites all of it.
constexpr long long kCompactMinFreePages = 256;
constexpr long long kCompactMinFreePercent = 10;
bool WorthCompacting(long long freePages, long long pages);

// Compacts the file when that is worth it, adds missing columns, records the schema version, and creates missing tables, the
// indexes and the study view, all under DatabaseLock. False (after an ERROR line) when the file is not a
// database, is read-only or cannot be brought to the schema.
bool CheckDB(Database& database);
