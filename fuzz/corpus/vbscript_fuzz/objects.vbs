Set d = CreateObject("Scripting.Dictionary")
d.Add "a", 1
d("b") = My.Add(2, 3)
Set re = New RegExp
re.Pattern = "(\d+)\.(\d\d)"
re.Global = True
For Each m In re.Execute("12.50 и 7.25")
  x = x & m.SubMatches(0) & ";"
Next
My.Value = Replace(x, ";", "|")
My.Child.Amount = My.Half(5)
x = My("金额_Name") & My.Item("金额_Name").Amount & Form.Count
For Each o In My: x = x & TypeName(o): Next
Select Case d.Count
Case 1, 2: x = x & "two"
Case Else: x = x & "many"
End Select
With My: .Flag = Not .Flag: End With
