// The scheme answer for the largest client module against a bare Brotli
// decode of the same data: the difference is what lookup, content typing and
// headers cost on top of the decompression every answer pays.

#include <benchmark/benchmark.h>

#include "site/brotli_codec.hpp"
#include "site/scheme_answer.hpp"
#include "startup/app_context.hpp"

const korvel::EmbeddedTable& korvel_client_table();

namespace {

// The largest script module, by compressed size.
const korvel::EmbeddedFile& largest_module() {
  const korvel::EmbeddedFile* largest = nullptr;
  for (const auto& file : korvel_client_table().files.entries)
    if (file.key.ends_with(".js") && (!largest || file.compressed.size() > largest->compressed.size()))
      largest = &file;
  return *largest;
}

void BareBrotliDecode(benchmark::State& state) {
  const auto& file = largest_module();
  for (auto _ : state) benchmark::DoNotOptimize(korvel::brotli_decompress(file.compressed));
  state.SetLabel(std::string(file.key));
}

void SchemeAnswer(benchmark::State& state) {
  const auto& file = largest_module();
  const korvel::SiteSettings site = korvel::site_settings(korvel::build_app_context(korvel_client_table()));
  const std::string address = "korvel://localhost" + std::string(file.key);
  for (auto _ : state) benchmark::DoNotOptimize(korvel::answer_scheme_request(site, address));
  state.SetLabel(std::string(file.key));
}

void StartPageAnswer(benchmark::State& state) {
  const korvel::SiteSettings site = korvel::site_settings(korvel::build_app_context(korvel_client_table()));
  for (auto _ : state)
    benchmark::DoNotOptimize(korvel::answer_scheme_request(site, "korvel://localhost/patients?page=2"));
}

BENCHMARK(BareBrotliDecode);
BENCHMARK(SchemeAnswer);
BENCHMARK(StartPageAnswer);

}  // namespace

BENCHMARK_MAIN();
