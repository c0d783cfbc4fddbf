kovra_fuzzer(catalogue ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_catalogue.cpp LIBS kovra_vocab)
kovra_fuzzer(word_list ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_word_list.cpp LIBS kovra_vocab)
