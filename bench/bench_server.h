// The PostgreSQL server of a benchmark: the env file named by YORB_PG_ENV
// or YORB_TEST_PG_ENV (as scripts/pg-cluster.sh writes it), else a private
// cluster started with that script in a temporary folder and removed at
// the end; and plain libpq helpers that end the program on an error.
#pragma once
#include <libpq-fe.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace benchserver {

struct Server {
  std::map<std::string, std::string> env;  // PGHOST, PGPORT, PGUSER ...
  std::string root_to_remove, script;
};

inline Server& server() {
  static Server s;
  return s;
}

// The cluster script with one command on the cluster's folder.
inline int cluster(const std::string& command, const std::string& root, const std::string& more = "") {
  auto quoted = [](const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  return std::system(
      ("bash " + quoted(server().script) + " " + command + " " + quoted(root) + more + " >/dev/null").c_str());
}

// `tag` names the private cluster's folder.
inline bool start(const std::string& tag) {
  Server& s = server();
  std::string env_file;
  for (const char* name : {"YORB_PG_ENV", "YORB_TEST_PG_ENV"})
    if (const char* v = std::getenv(name); v && *v) env_file = v;
  if (env_file.empty()) {
    // scripts/pg-cluster.sh, looked for from the program's folder upwards.
    std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    for (; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
      if (std::filesystem::exists(dir / "scripts/pg-cluster.sh")) break;
    s.script = (dir / "scripts/pg-cluster.sh").string();
    std::string root = "/tmp/yorb-" + tag + ".XXXXXX";
    if (!mkdtemp(root.data())) return false;
    s.root_to_remove = root;
    // A benchmark's own cluster is thrown away afterwards: no fsync.
    if (cluster("start", root, " 0 throwaway") != 0) {
      // A start that failed half way leaves no cluster or folder behind.
      if (std::filesystem::exists(s.script)) cluster("destroy", root);
      std::error_code ignored;
      std::filesystem::remove_all(root, ignored);
      s.root_to_remove.clear();
      return false;
    }
    env_file = root + "/env";
  }
  std::ifstream in(env_file);
  for (std::string line; std::getline(in, line);)
    if (auto eq = line.find('='); eq != std::string::npos) s.env[line.substr(0, eq)] = line.substr(eq + 1);
  // The cluster asks for a password: the superuser's is in its password file.
  if (!s.env["PGPASSFILE"].empty()) setenv("PGPASSFILE", s.env["PGPASSFILE"].c_str(), 0);
  return !s.env["PGPORT"].empty();
}

inline void stop() {
  if (!server().root_to_remove.empty()) cluster("destroy", server().root_to_remove);
}

inline PGconn* connect_as(const std::string& user, const std::string& database = "r77140") {
  Server& s = server();
  std::string info = "host='" + s.env["PGHOST"] + "' port='" + s.env["PGPORT"] + "' user='" + user + "' dbname='" +
                     database + "' client_encoding='SJIS'";
  PGconn* c = PQconnectdb(info.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    std::fprintf(stderr, "connect as %s: %s", user.c_str(), PQerrorMessage(c));
    std::exit(1);
  }
  return c;
}

// `text` as a quoted SQL literal.
inline std::string quoted_literal(PGconn* c, const std::string& text) {
  char* q = PQescapeLiteral(c, text.c_str(), text.size());
  std::string out = q ? q : "''";
  PQfreemem(q);
  return out;
}

// The first value of the statement's result ("" when none).
inline std::string value_or_die(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  auto st = PQresultStatus(r);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
    std::fprintf(stderr, "%s: %s", sql.c_str(), PQresultErrorMessage(r));
    std::exit(1);
  }
  std::string v = st == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
  PQclear(r);
  return v;
}

// Drops and makes the database anew, as the product's set-up makes it.
inline void fresh_database(const std::string& name) {
  PGconn* su = connect_as(server().env["PGUSER"]);
  value_or_die(su, "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
  value_or_die(su, "CREATE DATABASE " + name + " ENCODING 'EUC_JP' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0");
  PQfinish(su);
}

}  // namespace benchserver
