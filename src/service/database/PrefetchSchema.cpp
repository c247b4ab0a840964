#include "service/database/PrefetchSchema.h"

#include "common/Log.h"
#include "common/TarnException.h"
#include "common/database/Query.h"
#include "service/ProcessState.h"

#include <boost/algorithm/string/trim.hpp>
#include <cstdlib>
#include <mutex>
#include <set>

namespace {

const char kUrlList[] = "tarn_urllist";
const char kImages[] = "tarn_images";
const char kVersion[] = "tarn_version";
const char kStudies[] = "tarn_studies";

const char kPendingWhere[] = "progress < 100 and progress > -25 and progress != 1";

// Indexes for the service's queries; not part of what the viewer or stored files depend on, so a file
// whose tables differ from the definition only loses speed when one cannot be made.
struct IndexDef {
    const char* name;
    std::string sql;
};

std::vector<IndexDef> ImageIndexes()
{
    return {
        // The study view groups by study and reads only these columns; status, clean-up and removal look
        // studies up by stuid.
        {"tarn_images_study",
         "create index if not exists tarn_images_study on tarn_images(stuid,dt,progress,priority,sdate,pid,pname)"},
        // The load thread's selection every second: only the rows that still need work, in its order and
        // with every column, so the selection never visits the table. Rows leave it once fetched.
        {"tarn_images_pending", std::string("create index if not exists tarn_images_pending on tarn_images"
                                            "(priority desc,id,uid,suid,stuid,sdate,pid,pname,url,crc,dt,progress) "
                                            "where ") +
                                    kPendingWhere},
    };
}

} // namespace

const char kStudiesViewSql[] =
    "create view tarn_studies as select stuid,sdate,pid,pname,datetime(min(dt),'localtime') as dt,"
    "(sum(progress)/count(*)) as progress, max(priority) as priority from tarn_images group by stuid order by "
    "priority, dt;";

const TableDef& UrlListTable()
{
    // "url TEXT unique" is the type text: stored files carry the column as url url TEXT unique.
    static const TableDef table{kUrlList,
                                {{"id", "integer primary key autoincrement not null"}, {"url", "url TEXT unique"}}};
    return table;
}

const TableDef& ImagesTable()
{
    static const TableDef table{kImages,
                                {{"id", "integer primary key autoincrement not null"},
                                 {"uid", "TEXT UNIQUE"},
                                 {"suid", "TEXT"},
                                 {"stuid", "TEXT"},
                                 {"sdate", "TEXT"},
                                 {"pid", "TEXT"},
                                 {"pname", "TEXT"},
                                 {"url", "TEXT"},
                                 {"crc", "TEXT"},
                                 {"dt", "TIMESTAMP"},
                                 {"progress", "INT"},
                                 {"priority", "INT default 0"}}};
    return table;
}

std::string CreateTableSql(const TableDef& table)
{
    std::string sql = "create table " + table.name + "(";
    for (const ColumnDef& column : table.columns)
        sql += column.name + " " + column.type + ",";
    if (!table.columns.empty())
        sql.pop_back();
    return sql + ")";
}

std::vector<std::string> AlterTableSql(const std::string& storedSql, const TableDef& table)
{
    std::string inside;
    std::size_t open = storedSql.find('(');
    std::size_t close = storedSql.rfind(')');
    if (open != std::string::npos && close != std::string::npos && close > open)
        inside = storedSql.substr(open + 1, close - open - 1);
    std::set<std::string> stored;
    std::size_t pieces = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = inside.find(',', start);
        std::string piece = boost::algorithm::trim_copy(inside.substr(start, comma - start));
        stored.insert(piece.substr(0, piece.find_first_of(" \t\r\n")));
        ++pieces;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    std::vector<std::string> statements;
    if (pieces == table.columns.size())
        return statements;
    for (const ColumnDef& column : table.columns)
        if (!stored.count(column.name))
            statements.push_back("ALTER TABLE " + table.name + " ADD COLUMN " + column.name + " " + column.type + ";");
    return statements;
}

std::string ColumnListSql(const TableDef& table)
{
    std::string list;
    for (const ColumnDef& column : table.columns)
        list += (list.empty() ? "" : ",") + column.name;
    return list;
}

std::string PendingImagesSql()
{
    return "select " + ColumnListSql(ImagesTable()) + " from tarn_images where " + kPendingWhere +
           " order by priority desc,id asc ";
}

bool WorthCompacting(long long freePages, long long pages)
{
    return freePages >= kCompactMinFreePages && freePages * 100 >= pages * kCompactMinFreePercent;
}

bool CheckDB(Database& database)
{
    std::lock_guard lock(DatabaseLock);
    try {
        Query query(database);
        const std::string& file = database.GetFileName();
        if (!query.Connected())
            TARN_THROW(boost::format("unable to open the database [%s]") % file);
        if (query.is_readonly())
            TARN_THROW(boost::format("the database [%s] is read-only") % file);

        // Compacting rewrites the whole file, which costs the same whether clean-ups left much or nothing to give
        // back: it runs only when enough of the file is free. It fails harmlessly when another program has the
        // file open.
        if (WorthCompacting(std::atoll(query.get_string("PRAGMA freelist_count").c_str()),
                            std::atoll(query.get_string("PRAGMA page_count").c_str()))) {
            query.execute("vacuum");
            // In WAL mode the compacted file is first written whole into the log: move it into the file now and
            // empty the log, rather than leave a log as large as the database until the next checkpoint.
            query.execute("PRAGMA wal_checkpoint(TRUNCATE);");
        }

        bool haveUrlList = false, haveImages = false, haveStudies = false, haveVersion = false;
        std::vector<std::string> alterations;
        if (!query.get_result("select name,sql from sqlite_master where type='table' or type='view' order by name"))
            TARN_THROW(boost::format("unable to read the schema of [%s]: %s") % file % query.GetError());
        while (query.fetch_row()) {
            const std::string name = query.getstr(0);
            const std::string sql = query.getstr(1);
            const TableDef* table = nullptr;
            if (name == kUrlList) {
                haveUrlList = true;
                table = &UrlListTable();
            } else if (name == kImages) {
                haveImages = true;
                table = &ImagesTable();
            } else if (name == kStudies) {
                haveStudies = true;
            } else if (name == kVersion) {
                haveVersion = true;
            }
            if (table)
                for (auto& statement : AlterTableSql(sql, *table))
                    alterations.push_back(std::move(statement));
        }
        query.free_result();

        for (const std::string& statement : alterations) {
            LogMessage("INFO: Upgrading database: %s", statement.c_str());
            if (!query.execute(statement))
                TARN_THROW("unable to alter db");
        }

        std::string version;
        if (haveVersion)
            version = boost::algorithm::trim_copy(query.get_string("select version from tarn_version"));
        if (!haveVersion || version != kSchemaVersion) {
            if (haveVersion)
                query.execute("drop table tarn_version");
            if (query.execute("create table tarn_version (version TEXT)"))
                query.execute(std::string("insert into tarn_version values('") + kSchemaVersion + "')");
        }

        query.execute("PRAGMA default_cache_size = 1024;");

        if (!haveUrlList && !query.execute(CreateTableSql(UrlListTable())))
            TARN_THROW("Unable to Create tarn_urllist");
        if (!haveImages && !query.execute(CreateTableSql(ImagesTable())))
            TARN_THROW("Unable to Create tarn_images");

        for (const IndexDef& index : ImageIndexes())
            if (!query.execute(index.sql))
                LogMessage("WARNING: Unable to create the index %s: %s", index.name, query.GetError().c_str());

        if (haveStudies)
            query.execute("drop view tarn_studies");
        if (!query.execute(kStudiesViewSql))
            TARN_THROW("Unable to create tarn_studies");
        return true;
    } catch (...) {
        LogCurrentException();
        return false;
    }
}
