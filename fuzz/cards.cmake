kovra_fuzzer(high_scores ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_high_scores.cpp LIBS kovra_cards)
