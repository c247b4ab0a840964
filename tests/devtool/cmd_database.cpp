// Subcommands over the SQLite wrapper and the prefetch.db schema check.
#include "DevtoolCommand.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/database/Query.h"
#include "common/database/StderrLog.h"
#include "service/database/PrefetchSchema.h"

namespace {

TARN_DEVTOOL_COMMAND("sql-exec", "<db> <statement> [values...]  (values are bound as texts to the markers)",
                     [](const auto& args) {
                         // Also makes begin() + 2 below valid: with exactly two arguments it
                         // equals end() and no values are bound.
                         if (args.size() < 2)
                             return 2;
                         Database database(args[0], &StderrLog::Instance());
                         // The third argument goes to the first marker, the fourth to the second,
                         // and so on.
                         SqlValues values(args.begin() + 2, args.end());
                         Query query(database);
                         return query.execute(args[1], values) ? 0 : 1;
                     });

TARN_DEVTOOL_COMMAND("check-db", "<db>  (creates or upgrades the file to the prefetch.db schema)",
                     [](const auto& args) {
                         if (args.size() != 1)
                             return 2;
                         // The log is opened before CheckDB runs, so that messages of the schema
                         // check have a place to go; errors of the database itself go to stderr.
                         LogInit(GetLogPath(GetModulePath()).c_str(), nullptr);
                         Database database(args[0], &StderrLog::Instance());
                         return CheckDB(database) ? 0 : 1;
                     });

} // namespace
