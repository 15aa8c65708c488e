#pragma once

class AccountService;
class Database;

// The demo data of a fresh database: accounts with and without membership, plans and
// payment channels. Described in README.md.
namespace DemoSeed {
void apply(Database &db, AccountService &accounts);
}
