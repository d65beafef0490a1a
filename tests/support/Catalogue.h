// Catalogue replies for the tests: a JSON text of the server's form with `count` games, the
// first `own` of them carrying this game's identifier.
#pragma once

#include <string>

namespace testing_support {

inline std::string GameRecordJson(int i, const std::string& id, const std::string& imageUrl = "") {
    std::string json = R"({"Index":)";
    json += std::to_string(90 + i);
    json += R"(,"ID":")" + id + R"(","Name":"Game )";
    json += std::to_string(i);
    json += R"(","Platform":"android","ImageUrl":")" + imageUrl + R"(","MarketUrl":"https://store.test/)" + id + R"("})";
    return json;
}

inline std::string CatalogueJson(int count, int own = 0, const std::string& ownId = "com.example.flonkit",
                                 const std::string& imageBase = "") {
    std::string json = R"({"ID":"pack","List":[)";
    for (int i = 0; i < count; ++i) {
        std::string id = i < own ? ownId : "com.other.game" + std::to_string(i);
        if (i > 0) json += ',';
        std::string image;
        if (!imageBase.empty()) image = imageBase + (i % 2 ? "1.jpg" : "0.png");
        json += GameRecordJson(i, id, image);
    }
    return json + "]}";
}

}  // namespace testing_support
