On Error Resume Next
s = "On Error Resume Next : Execute s : ExecuteGlobal s"
Execute s
t = "x = Eval(t)"
Execute t
Sub Main(a, b)
On Error Resume Next
Execute "Main a, b"
End Sub
