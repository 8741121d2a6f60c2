// Makes the precompiled header that the test programs share (tavrin_share_test_pch).
int main()
{
    return 0;
}
