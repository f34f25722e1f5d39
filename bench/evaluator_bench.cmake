# The evaluator benchmark reaches the host evaluator's internals beside its public class.
target_link_libraries(evaluator_bench PRIVATE pairreg::hostalign pairreg::hosttiles)
target_include_directories(evaluator_bench PRIVATE ${PROJECT_SOURCE_DIR}/hostalign/src)
