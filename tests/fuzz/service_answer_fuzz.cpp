// What the service sends back: the status (first two bytes) and the body go
// through the answer judgement, and every accepted value through each record
// reader. A record that reads must hold only what its reader allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "api/answer.h"
#include "api/records_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    zevra::HttpExchange exchange;
    exchange.status = 100 + (data[0] << 8 | data[1]) % 500;
    exchange.body.assign(reinterpret_cast<const char*>(data + 2), size - 2);

    const auto judged = zevra::judge_answer(exchange);
    const bool success = exchange.status >= 200 && exchange.status < 300;
    if (judged.ok() != (success && zevra::parse_answer_json(exchange.body).has_value())) {
        std::abort();
    }
    if (!judged) return 0;
    (void)zevra::read_record<zevra::Credential>(*judged);
    (void)zevra::read_record<zevra::FocusState>(*judged);
    (void)zevra::read_record<zevra::Me>(*judged);
    (void)zevra::read_record<zevra::Snapshot>(*judged);
    return 0;
}
