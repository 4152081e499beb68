# The account tests talk to the local fake service on 127.0.0.1.
target_link_libraries(zevra_unit_tests PRIVATE zevra_fake_service)
