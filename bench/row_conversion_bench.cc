// The client's work on a fetched f050 row, alone: the result row rendered
// as RowText (dbms::render_row) and the RowText turned into the record
// image (tables::row_to_record), as SQLToDbx and the compatible search do
// for every row they read. The rows are fetched once from a table on the
// server (see bench_server.h); no round trip is timed.
//
// `row_conversion_bench --digest` converts every row once and prints a
// digest of the record images (a figure to compare between builds) and
// nothing else: the run to count instructions on, e.g. with valgrind
// --tool=callgrind --toggle-collect='*convert_all_rows*'.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_server.h"
#include "common/dbms/row_text.h"
#include "product/tables/rec_to_row.h"
#include "product/tables/row_to_rec.h"
#include "product/tables/table_catalogue.h"
#include "shared/record_area.h"

namespace {

// ROWCONV_ROWS sets another number of rows.
const int kRows = std::getenv("ROWCONV_ROWS") ? std::atoi(std::getenv("ROWCONV_ROWS")) : 3000;
constexpr unsigned kFile = 5;
constexpr const char* kDatabase = "r77140_rowconvbench";

template <size_t N>
void put(char (&field)[N], const std::string& text) {
  std::snprintf(field, N, "%s", text.c_str());
}

// Record i: the rows of the conversion and search benchmarks by turns,
// and every fifth with longer texts, half-width kana and a full array.
void fill_row(F050Record& r, int i) {
  std::memset(&r, 0, sizeof r);
  r.f05001 = static_cast<uint16_t>(1 + i % 50);
  r.f05004 = 2;
  r.f05005 = static_cast<uint16_t>(1 + (i * 7) % 50);
  r.f05008 = static_cast<uint32_t>(i);
  r.f05014 = static_cast<uint8_t>(1 + i % 3);
  if (i % 2 == 0) {
    put(r.f05002, "P" + std::to_string(1000000 + i));
    put(r.f05003, "\x83\x75\x83\x8C\x81\x5B\x83\x4C");  // ブレーキ
    put(r.f05006, "Q" + std::to_string(2000000 + i));
    put(r.f05009, "FR");
  } else {
    put(r.f05002, "P" + std::to_string(1000000 + i) + "-" + std::to_string(i % 97));
    put(r.f05006, "Q" + std::to_string(2000000 + i));
    put(r.f05009, "\x83\x75\x83\x8C\x81\x5B\x83\x4C");  // ブレーキ
    put(r.f05010, "FR");
    put(r.f05013, "side B");
  }
  put(r.f05011[0], "\x8C\xDD\x8A\xB7\x95\x69");  // 互換品
  put(r.f05012, "side A");
  if (i % 5 == 4) {
    put(r.f05003, "\xCC\xDE\xDA\xB0\xB7 \xCA\xDF\xAF\xC4\xDE");        // ﾌﾞﾚｰｷ ﾊﾟｯﾄﾞ
    put(r.f05011[1], "\x83\x6E\x83\x93\x83\x68\x83\x8B ASSY");  // ハンドル ASSY
    put(r.f05011[2], "No." + std::to_string(i));
    put(r.f05011[3], "\x8E\xE6\x95\x7B\x82\xAF\x83\x7B\x83\x8B\x83\x67");  // 取付けボルト
    put(r.f05012, "\x91\x4F\x97\xD6 \xB6\xDE\xB2\xC4\xDE (L/R)");      // 前輪 ｶﾞｲﾄﾞ (L/R)
  }
}

struct Bench {
  PGconn* direct = nullptr;
  PGresult* rows = nullptr;
  std::unique_ptr<DbmsBlock> block = std::make_unique<DbmsBlock>();
  std::unique_ptr<RecordArea> area = std::make_unique<RecordArea>();
};
Bench g;

// The table with kRows rows, fetched whole as SQLToDbx's cursor reads it.
void prepare() {
  benchserver::fresh_database(kDatabase);
  g.direct = benchserver::connect_as(benchserver::server().env["PGUSER"], kDatabase);
  tables::table_name_set(*g.block);
  for (const std::string& sql : tables::create_statements(*g.block, kFile)) benchserver::value_or_die(g.direct, sql);

  const tables::TableSchema& table = *tables::table_schema(kFile);
  F050Record r{};
  benchserver::value_or_die(g.direct, "BEGIN");
  for (int i = 0; i < kRows; ++i) {
    fill_row(r, i);
    std::string sql = std::string("INSERT INTO f050(") + table.insert_columns + ") VALUES(";
    const char* sep = "";
    for (auto& item : tables::row_items(table, reinterpret_cast<const uint8_t*>(&r), 0, true)) {
      sql += sep + benchserver::quoted_literal(g.direct, item.value);
      sep = ",";
    }
    benchserver::value_or_die(g.direct, sql + ")");
  }
  benchserver::value_or_die(g.direct, "COMMIT");
  g.rows = PQexec(g.direct, "SELECT * FROM f050 WHERE tempry = '0' ORDER BY f05000");
  if (PQresultStatus(g.rows) != PGRES_TUPLES_OK || PQntuples(g.rows) != kRows) {
    std::fprintf(stderr, "row_conversion_bench: %s\n", PQresultErrorMessage(g.rows));
    std::exit(1);
  }
}

// Every fetched row into the record image, one after another; the digest
// (FNV-1a) of the images and RowExflag values.
__attribute__((noinline)) uint64_t convert_all_rows() {
  const tables::Connection connection{g.block.get(), g.area.get()};
  const auto* image = reinterpret_cast<const unsigned char*>(&g.area->File05.Record);
  uint64_t digest = 14695981039346656037ull;
  auto mix = [&digest](const unsigned char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) digest = (digest ^ bytes[i]) * 1099511628211ull;
  };
  for (int i = 0; i < kRows; ++i) {
    dbms::render_row(g.block.get(), g.rows, i);
    tables::row_to_record(connection, kFile);
    mix(image, sizeof(F050Record));
    mix(reinterpret_cast<const unsigned char*>(&g.block->RowExflag), sizeof g.block->RowExflag);
  }
  return digest;
}

void BM_RowConversion(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(convert_all_rows());
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RowConversion)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const bool digest_only = argc > 1 && std::strcmp(argv[1], "--digest") == 0;
  if (!digest_only) benchmark::Initialize(&argc, argv);
  if (!benchserver::start("rowconvbench")) {
    std::fprintf(stderr, "row_conversion_bench: no PostgreSQL server (set YORB_PG_ENV)\n");
    return 1;
  }
  prepare();
  if (digest_only)
    std::printf("%d rows, digest %016llx\n", kRows, static_cast<unsigned long long>(convert_all_rows()));
  else
    benchmark::RunSpecifiedBenchmarks();
  PQclear(g.rows);
  PQfinish(g.direct);
  PGconn* su = benchserver::connect_as(benchserver::server().env["PGUSER"]);
  benchserver::value_or_die(su, std::string("DROP DATABASE IF EXISTS ") + kDatabase + " WITH (FORCE)");
  PQfinish(su);
  benchserver::stop();
  return 0;
}
