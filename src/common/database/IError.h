// Where the database wrapper reports its errors; errors never throw.
#pragma once

#include <string>

class Database;
class Query;

class IError {
public:
    virtual ~IError() = default;
    // An error that belongs to a statement of the query.
    virtual void error(Database& database, Query& query, const std::string& message) = 0;
    // An error of the database object itself.
    virtual void error(Database& database, const std::string& message) = 0;
};
