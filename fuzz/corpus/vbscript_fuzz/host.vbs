Sub s()
My.MyCode "x = 1", ""
End Sub
s
x = My.Wide(2^40) & My.Small(7) & My.Single(1.5) & My.Echo(Array(1,2))(1)